/*
 * Compares points one component at a time, naming the component that differs, and maps a point
 * through a VTK transform.
 */
#pragma once
// Point checks the geometry tests share.
#include <gtest/gtest.h>
#include <vtkTransform.h>

#include "korvel/CVector3d.h"

namespace molvra::test {

inline void ExpectNear(const CVector3d& a, const CVector3d& b, double tol = 1e-9) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

inline CVector3d Apply(vtkTransform* t, const CVector3d& p) {
  double out[3];
  t->TransformPoint(p.Data(), out);
  return CVector3d(out);
}

}  // namespace molvra::test
