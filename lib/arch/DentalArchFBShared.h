/*
 * Fixes the order for looping over the jaws, upper first, and offers helpers to make a transform
 * and carry a point.
 */
#pragma once

// What the arch block's source files share.

#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/ToothID.h"
#include "korvel/CVector3d.h"

namespace dental_arch_block {

constexpr ArchType kJaws[2] = {kUpperArch, kLowerArch};

inline vtkSmartPointer<vtkTransform> Identity() {
  auto t = vtkSmartPointer<vtkTransform>::New();
  // Later steps act after earlier ones.
  t->PostMultiply();
  return t;
}

inline CVector3d Apply(vtkTransform* t, const CVector3d& p) {
  double out[3];
  t->TransformPoint(p.Data(), out);
  return CVector3d(out);
}

}  // namespace dental_arch_block
