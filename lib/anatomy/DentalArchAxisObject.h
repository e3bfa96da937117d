#pragma once

#include <vtkCellPicker.h>
#include <vtkSmartPointer.h>

#include "core/AxisObjectBase.h"
#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"

class vtkLinearTransform;
class vtkRenderer;

// The handle that moves and turns a whole dental arch (parts 0-11, size 2.0,
// ring radius 9.5). Its start frame is baked into the part meshes, so the
// parts' user transforms stay free for the arch's placement.
class MOLVRALIB_API DentalArchAxisObject : public AxisObjectBase {
 public:
  // Builds the parts in the renderer at the frame (centre, axes 1-3).
  DentalArchAxisObject(vtkRenderer* renderer, CVector3d centre, CVector3d axis1, CVector3d axis2, CVector3d axis3);
  // Takes the parts out of the renderer.
  ~DentalArchAxisObject();

  // Rings of an axis along the view hidden, its arrows the only ones shown;
  // every other ring shows one of its two parts. Renders.
  void UpdateAxisVisibility() override;

  // The axis of the part (0, 1, 6, 9 first; 2, 3, 7, 10 second; 4, 5, 8, 11
  // third); any other id leaves axis unchanged.
  void GetAxisVector(int part, CVector3d& axis) const;
  void SetActorsUserTransform(vtkLinearTransform* transform);
  // The frame carried into the part meshes (construction step).
  void BakeAxisFrame(CVector3d centre, CVector3d axis1, CVector3d axis2, CVector3d axis3);
  // The same frame as the parts' user transform, then a render.
  void SetAxisFrame(CVector3d centre, CVector3d axis1, CVector3d axis2, CVector3d axis3);

 private:
  CVector3d m_axes[3];
};
