/*
 * Tests the curve that a dental arch samples through its control points and the direction read off
 * that curve. Setting control points rebuilds the live curve, GetArchCurve(false), while
 * UpdateDentalArch(true) fills the reference curve, GetArchCurve(true), which later point changes
 * leave alone. Direction queries name the curve they read by the same flag, so the reference must
 * be filled before it is asked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "arch/DentalArchObject.h"
#include "arch/OcclusalPlaneData.h"
#include "core/ArchObject.h"

namespace {

std::vector<CVector3d> Line(int count) {
  std::vector<CVector3d> points;
  for (int k = 0; k < count; ++k) points.push_back(CVector3d(10.0 * k, 0.5 * k * k, 0));
  return points;
}

}  // namespace

TEST(DentalArchObjectTest, CurveOfFiveHundredPointsThroughTheControlPoints) {
  ArchObject jaw(kLowerArch);
  DentalArchObject* arch = jaw.GetDentalArchObject();
  // Held from before any points exist, so the later checks on this pointer pass only if the same
  // object is refilled.
  vtkSmartPointer<vtkPolyData> curve = arch->GetArchCurve(false);
  arch->SetDentalArchPoints(Line(7));
  EXPECT_EQ(arch->GetArchCurve(false), curve);  // rebuilt in place
  ASSERT_EQ(curve->GetNumberOfPoints(), 500);
  EXPECT_NEAR((CVector3d(curve->GetPoint(0)) - CVector3d(0, 0, 0)).Length(), 0, 1e-9);
  EXPECT_NEAR((CVector3d(curve->GetPoint(499)) - Line(7).back()).Length(), 0, 1e-9);
  EXPECT_EQ(arch->GetArchCurve(true)->GetNumberOfPoints(), 0);
  arch->UpdateDentalArch(true);
  EXPECT_EQ(arch->GetArchCurve(true)->GetNumberOfPoints(), 500);
  arch->SetDentalArchPoints({});
  EXPECT_EQ(curve->GetNumberOfPoints(), 0);
  EXPECT_EQ(arch->GetArchCurve(true)->GetNumberOfPoints(), 500);  // frozen copy
}

TEST(DentalArchObjectTest, DirectionFromTwoSamplesAroundTheClosest) {
  ArchObject jaw(kUpperArch);
  DentalArchObject* arch = jaw.GetDentalArchObject();
  OcclusalPlaneData plane;  // normal +Y through the origin
  arch->SetOcclusalPlaneData(&plane);
  // A straight curve along x in the plane y = 0 with uneven spacing at the ends.
  arch->SetDentalArchPoints({CVector3d(0, 0, 0), CVector3d(40, 0, 0), CVector3d(100, 0, 0)});
  arch->UpdateDentalArch(true);
  vtkPolyData* curve = arch->GetArchCurve(true);
  auto sample = [curve](int k) { return CVector3d(curve->GetPoint(k)); };
  struct Row {
    CVector3d point;
    CVector3d expected;
  };
  // The expected direction spans two samples either side of the closest one, 248 to 252 for sample
  // 250. Near an end the missing side shrinks to the sample itself, giving 0 to 2 or 497 to 499.
  // The offsets run along y, across the curve, so the closest sample stays the same.
  const Row rows[] = {
      {sample(0) + CVector3d(0, 7, 0), (sample(2) - sample(0)).UnitVector()},
      {sample(1) + CVector3d(0, -3, 0), (sample(3) - sample(1)).UnitVector()},
      {sample(250) + CVector3d(0, 5, 0), (sample(252) - sample(248)).UnitVector()},
      {sample(498), (sample(498) - sample(496)).UnitVector()},
      {sample(499) + CVector3d(0, 1, 0), (sample(499) - sample(497)).UnitVector()},
  };
  for (const Row& row : rows) {
    const CVector3d d = arch->GetArchDirectionAtPoint(row.point, true);
    EXPECT_NEAR((d - row.expected).Length(), 0, 1e-12);
    EXPECT_NEAR(d.Length(), 1, 1e-12);
    EXPECT_GT(d[0], 0.99);  // from the first control point towards the last
  }
  // Too few samples, no curve at all, or a point of NaN: (0, 0, 0).
  arch->SetDentalArchPoints({CVector3d(0, 0, 0)});
  EXPECT_EQ(arch->GetArchDirectionAtPoint(CVector3d(1, 0, 0), false), CVector3d());
  ArchObject empty(kLowerArch);
  EXPECT_EQ(empty.GetDentalArchObject()->GetArchDirectionAtPoint(CVector3d(1, 0, 0), true), CVector3d());
  // Reads the reference curve, still filled from the three earlier points, so the zero here comes
  // from the NaN and not from a lack of samples.
  EXPECT_EQ(arch->GetArchDirectionAtPoint(CVector3d(std::nan(""), 0, 0), true), CVector3d());
}
