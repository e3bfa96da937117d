#pragma once

#include <vtkSmartPointer.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>
#include <vtkWeakPointer.h>

#include "core/AxisObjectBase.h"
#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"

// The drag handle of the selected attachment, in the attachment's shape
// frame: bars 0-5 stretch, triangles 6-8 move in a plane, arcs 9-11 turn,
// discs 12-14 only show the planes. It follows the placement and the tooth
// transform it was given (both live), and shows the parts that suit the view.
class MOLVRALIB_API AttachmentAxisObject : public AxisObjectBase {
 public:
  // Builds the fifteen parts hidden on the renderer (not owned; the main
  // renderer's camera is shared with it).
  explicit AttachmentAxisObject(vtkRenderer* renderer);
  ~AttachmentAxisObject();

  // New parts replace the old ones in the picker and the renderer.
  void CreateAxis() override;
  // Every part invisible; no render (the block renders).
  void HideAxis() override;
  // Hides the bar along the line of sight and shows, per other axis, the bar
  // facing the viewer; an axis along the view shows its triangle, arc and
  // disc only. The axes are taken in the world (through the tooth).
  void UpdateAxisVisibility() override;
  // Puts every part on placement then toothTransform (null: identity).
  void UpdateAxisTransform(vtkSmartPointer<vtkTransform> placement, vtkSmartPointer<vtkTransform> toothTransform);

  // Whether any part is visible.
  bool IsShown() const;
  vtkSmartPointer<vtkTransform> GetPlacement() const { return m_placement; }
  vtkSmartPointer<vtkTransform> GetToothTransform() const { return m_toothTransform; }
  // Tooth frame, without the tooth's motion.
  CVector3d GetXAxis() const { return m_xAxis; }
  CVector3d GetYAxis() const { return m_yAxis; }
  CVector3d GetZAxis() const { return m_zAxis; }
  CVector3d GetCenter() const { return m_center; }
  // The three handle axes as world directions, unit.
  void GetWorldAxes(CVector3d axes[3]) const;

 private:
  void BuildAttachmentParts();

  CVector3d m_xAxis{1, 0, 0};
  CVector3d m_yAxis{0, 1, 0};
  CVector3d m_zAxis{0, 0, 1};
  CVector3d m_center;
  vtkSmartPointer<vtkTransform> m_placement;
  vtkSmartPointer<vtkTransform> m_toothTransform;
  // The view may close before the block lets the handle go.
  vtkWeakPointer<vtkRenderer> m_scene;
};
