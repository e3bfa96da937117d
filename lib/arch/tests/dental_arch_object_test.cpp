/*
 * Checks the arch geometry on hand-made control points, without any case on disk. Setting control
 * points rebuilds the personal curve (argument false) in place, and freezing copies it into the
 * reference curve (argument true), which then stays until the next freeze. Direction, length and
 * closest-point queries read one of these two curves, so a test must freeze before it can expect a
 * reference answer. Tests whose results depend on an occlusal plane set one with the normal +Y,
 * which makes a projection the same as y = 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "arch/DentalArchObject.h"
#include "core/OcclusalPlaneData.h"
#include "core/ArchObject.h"

namespace {

// Points on a parabola with a constant x step and growing distances. Every call gives the same
// values, so tests call it again for the expected points. Line(4) is the start of Line(7): the
// first ends at y = 4.5, the second at y = 18, which tells the two curves apart by their last
// sample.
std::vector<CVector3d> Line(int count) {
  std::vector<CVector3d> points;
  for (int k = 0; k < count; ++k) points.push_back(CVector3d(10.1 * k + 0.123456789, 0.5 * k * k, 0.1));
  return points;
}

}  // namespace

TEST(DentalArchObjectTest, CurveOfFiveHundredPointsThroughTheControlPoints) {
  ArchObject jaw(kLowerArch);
  DentalArchObject* arch = jaw.GetDentalArchObject();
  // Held in a smart pointer from before the first points are set, so the later pointer comparisons
  // cannot be met by a new object at a reused address.
  vtkSmartPointer<vtkPolyData> curve = arch->GetArchCurve(false);
  arch->SetDentalArchPoints(Line(7));
  EXPECT_EQ(arch->GetArchCurve(false), curve);  // rebuilt in place
  ASSERT_EQ(curve->GetNumberOfPoints(), 500);
  EXPECT_NEAR((CVector3d(curve->GetPoint(0)) - Line(7).front()).Length(), 0, 1e-9);
  EXPECT_NEAR((CVector3d(curve->GetPoint(499)) - Line(7).back()).Length(), 0, 1e-9);
  // The polyline passes by every control point.
  for (const CVector3d& p : Line(7)) {
    double best = 1e9;
    for (vtkIdType k = 0; k + 1 < curve->GetNumberOfPoints(); ++k) {
      const CVector3d a(curve->GetPoint(k)), b(curve->GetPoint(k + 1));
      // The control points need not coincide with samples, so the distance is taken to the
      // segments between them. The clamp keeps the nearest point inside its segment, and
      // neighbouring samples must differ or the division is by zero.
      const double t = std::clamp((p - a).DotVector(b - a) / (b - a).DotVector(b - a), 0.0, 1.0);
      best = std::min(best, (a + (b - a) * t - p).Length());
    }
    EXPECT_LT(best, 0.01);
  }
  EXPECT_EQ(arch->GetArchCurve(true)->GetNumberOfPoints(), 0);
  // Until this call the reference curve is empty; afterwards new control points change only the
  // personal curve.
  arch->FreezeReferenceCurve();
  EXPECT_EQ(arch->GetArchCurve(true)->GetNumberOfPoints(), 500);
  arch->SetDentalArchPoints(Line(4));
  EXPECT_EQ(arch->GetArchCurve(false), curve);
  EXPECT_NEAR((CVector3d(curve->GetPoint(499)) - Line(4).back()).Length(), 0, 1e-9);
  EXPECT_NEAR((CVector3d(arch->GetArchCurve(true)->GetPoint(499)) - Line(7).back()).Length(), 0, 1e-9);  // frozen
  // An empty list keeps the arch.
  arch->SetDentalArchPoints({});
  // The count stays at the four points set before, not zero.
  EXPECT_EQ(arch->m_DentalArchPointCount, 4);
  EXPECT_EQ(curve->GetNumberOfPoints(), 500);
}

TEST(DentalArchObjectTest, DirectionFromTwoSamplesAroundTheClosest) {
  ArchObject jaw(kUpperArch);
  DentalArchObject* arch = jaw.GetDentalArchObject();
  OcclusalPlaneData plane;  // normal +Y through the origin
  arch->SetOcclusalPlaneData(&plane);
  // A straight curve along x in the plane y = 0 with uneven spacing at the ends.
  arch->SetDentalArchPoints({CVector3d(0, 0, 0), CVector3d(40, 0, 0), CVector3d(100, 0, 0)});
  arch->FreezeReferenceCurve();
  vtkPolyData* curve = arch->GetArchCurve(true);
  auto sample = [curve](int k) { return CVector3d(curve->GetPoint(k)); };
  struct Row {
    CVector3d point;
    CVector3d expected;
  };
  // Inside the curve the direction runs from two samples before the closest to two after: 248 to
  // 252 for 250. Where one side lacks two samples, only the other is used: 1 takes 1 to 3, and 498
  // takes 496 to 498. The y offsets run along the plane normal, so they do not change which sample
  // is closest.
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
  // Asks the personal curve, which was just reduced to a single control point.
  EXPECT_EQ(arch->GetArchDirectionAtPoint(CVector3d(1, 0, 0), false), CVector3d());
  ArchObject empty(kLowerArch);
  EXPECT_EQ(empty.GetDentalArchObject()->GetArchDirectionAtPoint(CVector3d(1, 0, 0), true), CVector3d());
  // The reference curve frozen above is still complete here, so the zero vector comes from the NaN
  // and not from a lack of samples.
  EXPECT_EQ(arch->GetArchDirectionAtPoint(CVector3d(std::nan(""), 0, 0), true), CVector3d());
}

TEST(DentalArchObjectTest, MidlinePlaneAndControlPoints) {
  // The middle index is count / 2 rounded down: 7 gives 3, 4 gives 2 and 3 gives 1. For an even
  // count this is the later of the two central points.
  struct Row {
    int count;
    int middle;
  };
  for (const Row& row : {Row{7, 3}, Row{4, 2}, Row{3, 1}}) {
    SCOPED_TRACE(row.count);
    ArchObject jaw(kUpperArch);
    DentalArchObject* arch = jaw.GetDentalArchObject();
    EXPECT_EQ(arch->GetMidPlane(), nullptr);
    const std::vector<CVector3d> points = Line(row.count);
    arch->SetDentalArchPoints(points);
    ASSERT_NE(arch->GetMidPlane(), nullptr);
    EXPECT_EQ(CVector3d(arch->GetMidPlane()->GetOrigin()), points[row.middle]);
    // The plane's normal is the unit chord from the first control point to the last, not the
    // tangent at the middle point.
    EXPECT_NEAR((CVector3d(arch->GetMidPlane()->GetNormal()) - (points.back() - points.front()).UnitVector()).Length(),
                0, 1e-12);
    // Three points are not enough to count as generated; four are.
    EXPECT_EQ(arch->IsDentalArchGenerated(), row.count > 3);
    // Two entries in advance show that the call appends and does not clear the list: seven points
    // give a size of nine.
    std::vector<CVector3d> out = {CVector3d(9, 9, 9), CVector3d(8, 8, 8)};
    arch->GetDentalArchPoints(out);
    ASSERT_EQ(out.size(), 2u + row.count);
    EXPECT_EQ(out[0], CVector3d(9, 9, 9));
    EXPECT_EQ(out.back(), points.back());
  }
}

TEST(DentalArchObjectTest, LengthsAlongTheCurves) {
  ArchObject jaw(kUpperArch);
  DentalArchObject* arch = jaw.GetDentalArchObject();
  // A straight arch 60 long, so expected lengths can be read from x. Its 500 samples make 499
  // steps of about 0.12 on average, which is the tolerance used below.
  arch->SetDentalArchPoints({CVector3d(0, 0, 0), CVector3d(20, 0, 0), CVector3d(40, 0, 0), CVector3d(60, 0, 0)});
  // Nothing frozen yet: the reference queries have no curve.
  EXPECT_EQ(arch->GetClosestArchPoint(CVector3d(10, 5, 0)), CVector3d());
  EXPECT_EQ(arch->GetReferenceArchLength(CVector3d(0, 0, 0), CVector3d(60, 0, 0)), 0);
  EXPECT_EQ(arch->GetArchDirectionAtPoint(CVector3d(10, 0, 0), true), CVector3d());
  // Both points lie beyond the ends and are brought to the end samples: -5 counts as 0 and 70 as
  // 60, giving 60 and not 75.
  EXPECT_NEAR(arch->GetPersonalArchLength(CVector3d(-5, 1, 0), CVector3d(70, -1, 0)), 60, 1e-6);

  arch->FreezeReferenceCurve();
  EXPECT_NEAR(arch->GetReferenceArchLength(CVector3d(-5, 1, 0), CVector3d(70, -1, 0)), 60, 1e-6);
  // Swapped arguments give the same positive length, and distance from the curve does not add to
  // it.
  EXPECT_NEAR(arch->GetReferenceArchLength(CVector3d(70, 0, 0), CVector3d(0, 0, 3)), 60, 1e-6);
  // Both points have the same closest place on the curve, so the length is exactly zero.
  EXPECT_EQ(arch->GetReferenceArchLength(CVector3d(30, 1, 0), CVector3d(30, -1, 0)), 0);
  const CVector3d closest = arch->GetClosestArchPoint(CVector3d(30.01, 4, 0));
  EXPECT_NEAR(closest[0], 30, 60.0 / 499);
  EXPECT_NEAR(closest[1], 0, 1e-9);
  EXPECT_NEAR(arch->GetReferenceArchLength(CVector3d(0, 0, 0), CVector3d(30, 0, 0)), 30, 60.0 / 499);
}

TEST(DentalArchObjectTest, TwoPointArchAndMirroredControlPoints) {
  ArchObject jaw(kUpperArch);
  DentalArchObject* arch = jaw.GetDentalArchObject();
  OcclusalPlaneData plane;  // normal +Y through the origin
  arch->SetOcclusalPlaneData(&plane);
  const CVector3d p0(10, 2, 0), p1(-10, 2, 0);
  arch->SetDentalArchPoints({p0, p1});
  arch->ExtendTwoPointArch();
  ASSERT_EQ(arch->m_DentalArchPointCount, 6);
  ASSERT_EQ(arch->m_DentalArchPoints.size(), 6u);
  // D = (1, 0, 0), n = (0, 1, 0), L = D x n = (0, 0, 1).
  const CVector3d out0 = CVector3d(0.3, 0, 1).UnitVector(), out1 = CVector3d(-0.3, 0, 1).UnitVector();
  const CVector3d expected[] = {p0, p1, p0 + out0 * 10, p1 + out1 * 10, p0 + out0 * 30, p1 + out1 * 30};
  for (int i = 0; i < 6; ++i) {
    // The two given points keep their height of 2; the four added ones are projected onto the
    // plane, y = 0.
    const CVector3d onPlane(expected[i][0], i < 2 ? 2 : 0, expected[i][2]);
    EXPECT_NEAR((arch->m_DentalArchPoints[i] - onPlane).Length(), 0, 1e-12) << i;
  }
  EXPECT_EQ(arch->GetArchCurve(false)->GetNumberOfPoints(), 500);
  arch->ExtendTwoPointArch();  // not two points any more
  EXPECT_EQ(arch->m_DentalArchPointCount, 6);

  arch->SetDentalArchPoints(Line(5));
  const std::vector<CVector3d> before = arch->m_DentalArchPoints;
  // A `changed` of -1 matches no index, so such a row expects all five points to stay as they
  // were.
  struct Row {
    int side;
    int changed;
    CVector3d expected;
  };
  // The line x = 5, z = 0 along y: a mirror turns x about 5 and z about 0.
  const CVector3d a(5, -3, 0), b(5, 7, 0);
  // Side 1 replaces point 1 by the mirror image of point 3, side 2 replaces point 3 by that of
  // point 1, and 0 and 3 do nothing. For side 1, point 3 at about (30.42, 4.5, 0.1) makes point 1
  // about (-20.42, 4.5, -0.1).
  const Row rows[] = {
      {1, 1, CVector3d(10 - before[3][0], before[3][1], -before[3][2])},
      {2, 3, CVector3d(10 - before[1][0], before[1][1], -before[1][2])},
      {3, -1, CVector3d()},
      {0, -1, CVector3d()},
  };
  for (const Row& row : rows) {
    // Each row starts from the same points; otherwise the first mirrored point would feed the
    // second row.
    arch->SetDentalArchPoints(before);
    arch->MirrorControlPoint(row.side, a, b);
    for (int i = 0; i < 5; ++i) {
      const CVector3d want = i == row.changed ? row.expected : before[i];
      EXPECT_NEAR((arch->m_DentalArchPoints[i] - want).Length(), 0, 1e-12) << row.side << " point " << i;
    }
  }
}

TEST(DentalArchObjectTest, SegmentedArchOfNinePoints) {
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    SCOPED_TRACE(arch);
    ArchObject jaw(arch);
    DentalArchObject* dental = jaw.GetDentalArchObject();
    OcclusalPlaneData plane;  // normal +Y through the origin
    dental->SetOcclusalPlaneData(&plane);
    // Points 7, 0, 5, 1 | 2 | 3, 6, 4, 8 from left to right, lifted off the plane.
    const double xs[9] = {-22, -8, 0, 8, 22, -15, 15, -28, 28};
    std::vector<CVector3d> points;
    for (int i = 0; i < 9; ++i) points.push_back(CVector3d(xs[i], 0.5 * i, 20 - 0.03 * xs[i] * xs[i]));
    dental->SetDentalArchPoints(points);
    vtkSmartPointer<vtkPolyData> curve = dental->BuildSegmentedArchCurve();
    for (const CVector3d& p : dental->m_DentalArchPoints) EXPECT_EQ(p[1], 0);  // projected in place
    // Three parts of 101 samples in one polyline. Each joint is stored twice: samples 100 and 101
    // both lie at control point 1, and the third part begins at 202, after sample 201 at control
    // point 3.
    ASSERT_EQ(curve->GetNumberOfPoints(), 303);
    ASSERT_EQ(curve->GetNumberOfLines(), 1);
    auto at = [&curve](vtkIdType k) { return CVector3d(curve->GetPoint(k)); };
    auto flat = [](const CVector3d& p) { return CVector3d(p[0], 0, p[2]); };
    EXPECT_NEAR((at(0) - flat(points[7])).Length(), 0, 1e-9);
    EXPECT_NEAR((at(100) - flat(points[1])).Length(), 0, 1e-9);
    EXPECT_NEAR((at(101) - flat(points[1])).Length(), 0, 1e-9);
    EXPECT_NEAR((at(201) - flat(points[3])).Length(), 0, 1e-9);
    EXPECT_NEAR((at(302) - flat(points[8])).Length(), 0, 1e-9);
    double nearest = 1e9;
    // The middle part starts at point 1 and ends at point 3; point 2 needs only to be within 1 of
    // one of its samples.
    for (vtkIdType k = 101; k <= 201; ++k) nearest = std::min(nearest, (at(k) - flat(points[2])).Length());
    EXPECT_LE(nearest, 1);
    for (vtkIdType k = 0; k < 303; ++k) EXPECT_EQ(at(k)[1], 0);
  }
  // Seven control points do not fit the nine-point layout, and the result is an empty curve, not a
  // null pointer.
  ArchObject seven(kUpperArch);
  seven.GetDentalArchObject()->SetDentalArchPoints(Line(7));
  EXPECT_EQ(seven.GetDentalArchObject()->BuildSegmentedArchCurve()->GetNumberOfPoints(), 0);
}
