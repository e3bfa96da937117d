#pragma once

#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/AxisObjectBase.h"
#include "core/MolvraLibExport.h"

class vtkRenderer;

// The drag handle of the selected attachment. Until its parts are drawn it
// keeps where it was put (the attachment's placement and its tooth's
// transform) and whether it is shown.
class MOLVRALIB_API AttachmentAxisObject : public AxisObjectBase {
 public:
  explicit AttachmentAxisObject(vtkRenderer* renderer);
  ~AttachmentAxisObject();

  void HideAxis() override;
  // Shows the handle for the current view.
  void UpdateAxisVisibility() override;
  void UpdateAxisTransform(vtkSmartPointer<vtkTransform> placement, vtkSmartPointer<vtkTransform> toothTransform);

  bool IsShown() const { return m_shown; }
  vtkSmartPointer<vtkTransform> GetPlacement() const { return m_placement; }
  vtkSmartPointer<vtkTransform> GetToothTransform() const { return m_toothTransform; }

 private:
  bool m_shown = false;
  vtkSmartPointer<vtkTransform> m_placement;
  vtkSmartPointer<vtkTransform> m_toothTransform;
};
