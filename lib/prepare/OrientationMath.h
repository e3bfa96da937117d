#pragma once

// The vector and matrix helpers the orientation block's files share (defined in
// OrientationFB.cpp).

#include <optional>

#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"

class vtkMatrix4x4;

namespace orientation_math {

bool IsFinite(const CVector3d& v);
// unit(v), or nothing for a zero-length or non-finite vector.
std::optional<CVector3d> Unit(const CVector3d& v);
CVector3d MapPoint(vtkMatrix4x4* m, const CVector3d& p);
CVector3d MapVector(vtkMatrix4x4* m, const CVector3d& v);
vtkSmartPointer<vtkMatrix4x4> Product(vtkMatrix4x4* a, vtkMatrix4x4* b);

}  // namespace orientation_math
