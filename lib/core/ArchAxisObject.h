#pragma once

#include <vtkCellPicker.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/AxisObjectBase.h"
#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"

class vtkRenderer;

// The handle of a whole jaw (parts 0-11), hidden until placed and updated.
class MOLVRALIB_API ArchAxisObject : public AxisObjectBase {
 public:
  explicit ArchAxisObject(vtkRenderer* renderer);

  void UpdateAxisVisibility() override;

  // Orients the parts on the three axes at the origin, then moves them with
  // the jaw transform (required).
  void UpdateAxisTransform(CVector3d axis1, CVector3d axis2, CVector3d axis3, vtkSmartPointer<vtkTransform> jaw);
  // Moves every part by t (required) after its current placement.
  void ConcatenateTransform(vtkSmartPointer<vtkTransform> t);

 private:
  CVector3d m_axes[3];
};
