#pragma once

#include <vtkCellPicker.h>
#include <vtkSmartPointer.h>

#include "core/AxisObjectBase.h"
#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"

class vtkLinearTransform;
class vtkRenderer;

// The drag handle of a mid plane: two flat tabs along the handle's x axis
// (part 0 in its xz plane, part 1 in its xy plane, 4 to 14 mm out, 2 mm
// wide), of which only the one facing the camera is shown. Its frame is baked
// into the part meshes, so the parts' user transforms carry the plane's drag.
class MOLVRALIB_API MidPlaneAxisObject : public AxisObjectBase {
 public:
  MidPlaneAxisObject(vtkRenderer* renderer, CVector3d origin, CVector3d xAxis, CVector3d yAxis, CVector3d zAxis);
  // Takes the parts out of the renderer.
  ~MidPlaneAxisObject();

  void CreateAxis() override;
  void HideAxis() override;
  void UpdateAxisVisibility() override { UpdateAxisToCamera(); }
  // Both tabs hidden when the view runs along x; otherwise the tab whose
  // plane faces the camera more.
  void UpdateAxisToCamera();

  // x axis for parts 0, 1, 6, 9; y for 2, 3, 7, 10; z for 4, 5, 8, 11; any
  // other part leaves out unchanged.
  void GetAxisVector(int part, CVector3d& out) const;
  void TransformPartsToPose(CVector3d origin, CVector3d xAxis, CVector3d yAxis, CVector3d zAxis);
  void SetActorsUserTransform(vtkLinearTransform* transform);

 private:
  void BuildTabs();

  CVector3d m_xAxis{1, 0, 0};
  CVector3d m_yAxis{0, 1, 0};
  CVector3d m_zAxis{0, 0, 1};
};
