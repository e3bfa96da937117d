#pragma once

#include <vtkCellPicker.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/AxisObjectBase.h"
#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"

class vtkRenderer;

// The handle of the mouth coordinate frame (parts 0-11), visible from the start.
class MOLVRALIB_API MouthAxisObject : public AxisObjectBase {
 public:
  MouthAxisObject(vtkRenderer* renderer, vtkSmartPointer<vtkTransform> mouth);

  // Does not render.
  void UpdateAxisVisibility() override;

  // Places the parts on the local frame of the mouth transform; no render.
  void UpdateAxisTransform(vtkSmartPointer<vtkTransform> mouth);

 private:
  void TakeAxes(vtkTransform* mouth, CVector3d& origin);

  CVector3d m_axes[3];
};
