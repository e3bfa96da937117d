/*
 * Tests how teeth become an occlusal plane and arch control points, and how those points are then
 * reshaped. ArchTeethFixture places teeth at known positions; a test overrides a few tooth
 * features, runs one step on the arch object and compares the resulting points with geometry
 * worked out by hand. The plane comes first where a step projects onto it, so FitOcclusalPlane
 * runs before SetDentalArchFromAI, while other steps take a plane as an argument. Steps that lack
 * the teeth they need must report failure or leave points and plane as they were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <vtkPlane.h>
#include <vtkPolyData.h>

#include "lib/arch/tests/ArchTeethFixture.h"
#include "korvel/CCommonMethod.h"

namespace {

// Straight distance between the first and last control points, used as the arch width. The list
// must not be empty, since front() and back() are undefined then.
double EndsApart(DentalArchObject* arch) {
  return (arch->m_DentalArchPoints.front() - arch->m_DentalArchPoints.back()).Length();
}

CVector3d ArchNormal(DentalArchObject* arch) { return CVector3d(arch->GetArchPlane()->GetNormal()); }

// Direction of an arch from the middle of its end points to its middle point,
// as the service's arch is turned.
CVector3d Facing(const std::vector<CVector3d>& p) {
  // Index 3 of seven points. Adding the two unit vectors bisects the angle between them, so an end
  // that lies farther away does not pull the direction to its side.
  const CVector3d mid = p[p.size() / 2];
  return ((mid - p.back()).UnitVector() + (mid - p.front()).UnitVector()).UnitVector();
}

}  // namespace

// Which point a tooth gives: the first of three teeth is the tested one, so
// the arch starts on its point (the smoothing fit passes within 0.01 of three
// points; the candidates lie at least 1 apart).
TEST(DentalArchGenerationTest, ArchPointPrecedence) {
  const CVector3d k7(-30, 0, 0), k3(-29, 0, 1), k1(-31, 0, 2), k2(-29, 0, 4), f0(-28, 0, -1);
  struct Row {
    const char* name;
    std::map<int, CVector3d> keys;
    bool longAxis;
    bool gives;
    CVector3d expected;
  };
  // With keys 1 and 2 the expected point is (-30, 0, 3), which none of the other candidates
  // matches. Key 1 alone gives nothing even with a long axis, so the fallback to feature point 0
  // needs an empty key map and not just missing keys.
  const Row rows[] = {
      {"key 7 first", {{7, k7}, {3, k3}, {1, k1}, {2, k2}}, true, true, k7},
      {"then key 3", {{3, k3}, {1, k1}, {2, k2}}, true, true, k3},
      {"keys 1 and 2: their midpoint", {{1, k1}, {2, k2}}, true, true, (k1 + k2) * 0.5},
      {"key 1 only: none", {{1, k1}}, true, false, CVector3d()},
      {"no keys, no long axis: none", {}, false, false, CVector3d()},
      {"no keys, long axis: feature point 0", {}, true, true, f0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Three teeth are the fewest that still give an arch, so if the tested tooth yields no point
    // the whole generation fails, which makes the missing point visible.
    ArchTeethFixture jaw(kLowerArch, {18, 24, 31});
    ToothFeatureObject* tested = jaw.Feature(18);
    const CVector3d points[3] = {f0, f0, f0};
    tested->SetPoint(points);
    tested->SetKeyPoints(row.keys);
    tested->SetIsToothLongAxisExist(row.longAxis);
    EXPECT_EQ(jaw.dental->GenerateDentalArch(true), row.gives);
    if (!row.gives) {
      EXPECT_EQ(jaw.dental->m_DentalArchPointCount, 0);  // two points give no arch: nothing set
      EXPECT_EQ(jaw.dental->GetArchPlane(), nullptr);
      continue;
    }
    // The count is seven although only three teeth went in: the control points are taken from the
    // fitted arch and are not the tooth points themselves.
    ASSERT_EQ(jaw.dental->m_DentalArchPointCount, 7);
    EXPECT_NEAR((jaw.dental->m_DentalArchPoints[0] - row.expected).Length(), 0, 0.01);
    EXPECT_NEAR((jaw.dental->m_DentalArchPoints[6] - ArchTeethFixture::Position(31)).Length(), 0, 0.01);
    // The arch plane: the centroid of the three points, the occlusal normal.
    const CVector3d centre = (row.expected + ArchTeethFixture::Position(24) + ArchTeethFixture::Position(31)) / 3.0;
    EXPECT_NEAR((CVector3d(jaw.dental->GetArchPlane()->GetOrigin()) - centre).Length(), 0, 1e-9);
    EXPECT_EQ(ArchNormal(jaw.dental), CVector3d(0, 1, 0));
  }
}

TEST(DentalArchGenerationTest, ArchPlaneThroughThePosteriorTeeth) {
  // Upper: 4 and 5 are premolars, 13 the third; 7-10 the incisors, raised 5.
  auto raisedIncisors = [](ArchTeethFixture& jaw) {
    // Lifting the incisors out of the plane of the other teeth makes their use in the fit show up
    // as a tilted normal.
    for (ToothID id : {7, 8, 9, 10}) {
      const CVector3d p = ArchTeethFixture::Position(id) + CVector3d(0, 5, 0);
      const CVector3d points[3] = {p, p, p};
      jaw.Feature(id)->SetPoint(points);
    }
  };
  // Two premolars are too few to define a plane, so the fit has to take in the raised incisors.
  ArchTeethFixture two(kUpperArch, {4, 5, 7, 8, 9, 10});
  raisedIncisors(two);
  two.dental->FitOcclusalPlane();
  ASSERT_NE(two.dental->GetArchPlane(), nullptr);
  EXPECT_GT(CCommonMethod::AngleOfTwoVector(ArchNormal(two.dental), CVector3d(0, -1, 0)), 1);  // incisors used

  // Tooth 13 brings the premolars to three, enough for a plane of their own, and the raised
  // incisors no longer count.
  ArchTeethFixture three(kUpperArch, {4, 5, 13, 7, 8, 9, 10});
  raisedIncisors(three);
  three.dental->FitOcclusalPlane();
  EXPECT_NEAR((ArchNormal(three.dental) - CVector3d(0, -1, 0)).Length(), 0, 1e-9);  // premolars only

  // Orientation per jaw, whatever sign the fit gives.
  struct Row {
    ArchType arch;
    CVector3d planeNormal, expected;
  };
  // A fitted normal has no sign of its own, so the jaw decides: the upper one ends up towards -Y,
  // the lower one towards +Y. Each jaw gets one row that must flip and one that must not; upper
  // (0, 0.9, 0.1) becomes (0, -0.9, -0.1) before scaling to unit length.
  const Row rows[] = {
      {kUpperArch, CVector3d(0, 0.9, 0.1), CVector3d(0, -0.9, -0.1).UnitVector()},
      {kUpperArch, CVector3d(0, -0.9, -0.1), CVector3d(0, -0.9, -0.1).UnitVector()},
      {kLowerArch, CVector3d(0, -1, 0), CVector3d(0, 1, 0)},
      {kLowerArch, CVector3d(0.1, 1, 0), CVector3d(0.1, 1, 0).UnitVector()},
  };
  for (const Row& row : rows) {
    ArchTeethFixture jaw(row.arch);
    const CVector3d n = row.planeNormal.UnitVector();
    for (const auto& entry : jaw.dental->GetTeeth()) {
      CVector3d p = ArchTeethFixture::Position(entry.first);
      // Removing the part along n puts the tooth exactly on the plane through the origin with
      // normal n, so the fit can differ from n only in sign.
      p = p - n * p.DotVector(n);
      const CVector3d points[3] = {p, p, p};
      jaw.Feature(entry.first)->SetPoint(points);
    }
    jaw.dental->FitOcclusalPlane();
    EXPECT_NEAR((ArchNormal(jaw.dental) - row.expected).Length(), 0, 1e-9) << row.planeNormal[1];
  }

  // Fewer than three usable teeth keep the plane: null stays null, a plane stays.
  ArchTeethFixture few(kUpperArch, {4, 7});
  few.dental->FitOcclusalPlane();
  EXPECT_EQ(few.dental->GetArchPlane(), nullptr);
  // Compared by pointer below: a failed fit must keep this very plane object, not an equal new
  // one.
  vtkSmartPointer<vtkPlane> before = three.dental->GetArchPlane();
  ArchTeethFixture other(kUpperArch, {4, 7});
  other.dental->SetArchPlane(before);
  other.dental->FitOcclusalPlane();
  EXPECT_EQ(other.dental->GetArchPlane(), before);
  EXPECT_NEAR((ArchNormal(other.dental) - CVector3d(0, -1, 0)).Length(), 0, 1e-9);
}

TEST(DentalArchGenerationTest, InitialArchIsNarrowedAndFrozen) {
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    SCOPED_TRACE(arch);
    ArchTeethFixture jaw(arch);
    ASSERT_TRUE(jaw.dental->GenerateDentalArch(true));
    const double full = EndsApart(jaw.dental);
    EXPECT_NEAR(full, 52, 0.1);
    EXPECT_EQ(jaw.dental->GetArchCurve(true)->GetNumberOfPoints(), 0);

    // The first update with true both narrows the personal arch and copies its curve as the
    // reference: a width of about 52 goes to 42 for the upper jaw and 45 for the lower.
    jaw.dental->UpdateDentalArch(true);
    const double narrowing = arch == kUpperArch ? 10 : 7;
    EXPECT_NEAR(EndsApart(jaw.dental), full - narrowing, 1e-4);  // single-precision factor
    vtkPolyData* reference = jaw.dental->GetArchCurve(true);
    ASSERT_EQ(reference->GetNumberOfPoints(), 500);
    EXPECT_EQ(CVector3d(reference->GetPoint(0)), CVector3d(jaw.dental->GetArchCurve(false)->GetPoint(0)));
    // Taken before the next update, so that a reference curve rebuilt by it would no longer match.
    const CVector3d frozen(reference->GetPoint(0));

    // A later update follows the teeth at full width and leaves the reference.
    jaw.dental->UpdateDentalArch(false);
    EXPECT_NEAR(EndsApart(jaw.dental), full, 1e-9);
    EXPECT_EQ(CVector3d(reference->GetPoint(0)), frozen);
    // Every direction along the personal curve at a tooth is a unit vector.
    for (const auto& entry : jaw.dental->GetTeeth())
      EXPECT_NEAR(jaw.dental->GetArchDirectionAtPoint(ArchTeethFixture::Position(entry.first), false).Length(), 1,
                  1e-12);
  }
  // Without teeth nothing happens.
  ArchTeethFixture empty(kUpperArch, {});
  ArchObject bare(kUpperArch);
  bare.GetDentalArchObject()->UpdateDentalArch(true);
  EXPECT_EQ(bare.GetDentalArchObject()->m_DentalArchPointCount, 0);
}

TEST(DentalArchGenerationTest, WidthChangeAlongTheLateralAxis) {
  ArchObject jaw(kUpperArch);
  DentalArchObject* arch = jaw.GetDentalArchObject();
  // Symmetric about x = 0 in a tilted plane, ends 50 apart.
  const CVector3d lateral(1, 0, 0), forward = CVector3d(0, 0.3, 1).UnitVector(), origin(2, 3, 4);
  std::vector<CVector3d> points;
  for (int i = 0; i < 7; ++i) {
    // x runs from -25 to 25, and the forward offset from -0.75 at the ends to 18 in the middle.
    // Lateral and forward are perpendicular, so each can be checked without the other.
    const double x = -25 + 50.0 * i / 6;
    points.push_back(origin + lateral * x + forward * (18 - 0.03 * x * x));
  }
  arch->SetDentalArchPoints(points);
  // The argument is a change of width, not a factor: -10 on a width of 50 leaves 40, so lateral
  // offsets shrink by 40 / 50 = 0.8 and forward offsets stay.
  arch->ScalePersonalArch(-10);
  EXPECT_NEAR(EndsApart(arch), 40, 1e-5);
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR((arch->m_DentalArchPoints[i] - points[i]).DotVector(forward), 0, 1e-6) << i;
    EXPECT_NEAR((arch->m_DentalArchPoints[i] - origin).DotVector(lateral),
                (points[i] - origin).DotVector(lateral) * 0.8, 1e-5);
  }
  // The middle point has lateral offset 0, so scaling must not move it at all.
  EXPECT_NEAR((arch->m_DentalArchPoints[3] - points[3]).Length(), 0, 1e-9);

  // Degenerate arches keep their points.
  const std::vector<std::vector<CVector3d>> degenerate = {
      {CVector3d(0, 0, 0), CVector3d(10, 0, 0)},
      {CVector3d(0, 0, 0), CVector3d(5, 0, 5), CVector3d(0, 0, 0)},
      {CVector3d(0, 0, 0), CVector3d(5, 0, 0), CVector3d(10, 0, 0)},
  };
  // Each list lacks something else: a third point, a width (its ends coincide), or a bend, as
  // three points on one line span no plane. The comparison is exact because the points must not be
  // touched.
  for (const std::vector<CVector3d>& list : degenerate) {
    arch->SetDentalArchPoints(list);
    arch->ScalePersonalArch(5);
    EXPECT_EQ(arch->m_DentalArchPoints, list) << list.size();
  }
}

TEST(DentalArchGenerationTest, ServiceArchTurnedToFaceTheTeeth) {
  auto serviceArch = [](double turnDegrees) {
    std::vector<CVector3d> points;
    const CVector3d mid(1, 0, 15);
    for (int i = 0; i < 7; ++i) {
      const double x = -24 + 8.0 * i;
      const double a = turnDegrees * M_PI / 180;
      // A turn about the y axis with mid as the fixed point: the facing direction (0, 0, 1)
      // becomes (sin a, 0, cos a). The height of 3 puts the arch off the tooth plane, so the
      // projection has something to do.
      const CVector3d local(x, 0, -0.04 * x * x);  // faces +z about Mid
      points.push_back(mid + CVector3d(std::cos(a) * local[0] + std::sin(a) * local[2], 3.0,
                                       -std::sin(a) * local[0] + std::cos(a) * local[2]));
    }
    return points;
  };
  // SetDentalArchFromAI changes the list it is given. Taking the list by value keeps the caller's
  // input intact for comparison, and the changed copy is returned.
  auto fitted = [](ArchTeethFixture& jaw, std::vector<CVector3d> points) {
    jaw.dental->FitOcclusalPlane();
    jaw.dental->SetDentalArchFromAI(points);
    return points;
  };
  auto onPlane = [](std::vector<CVector3d> points) {
    for (CVector3d& p : points) p = CVector3d(p[0], 0, p[2]);
    return points;
  };

  {
    SCOPED_TRACE("already facing: only projected");
    ArchTeethFixture jaw(kUpperArch);
    const std::vector<CVector3d> in = serviceArch(0);
    const std::vector<CVector3d> out = fitted(jaw, in);
    for (std::size_t i = 0; i < in.size(); ++i) EXPECT_NEAR((out[i] - onPlane(in)[i]).Length(), 0, 1e-9);
  }
  {
    SCOPED_TRACE("turned by 20 degrees: turned back");
    ArchTeethFixture jaw(kUpperArch);
    // The result must match the unturned arch point by point, not just in direction, so the turn
    // has to be made about the arch's middle point, which both arches share.
    const std::vector<CVector3d> out = fitted(jaw, serviceArch(20));
    EXPECT_LT(CCommonMethod::AngleOfTwoVector(Facing(out), CVector3d(0, 0, 1)), 0.01);
    for (std::size_t i = 0; i < out.size(); ++i)
      EXPECT_NEAR((out[i] - onPlane(serviceArch(0))[i]).Length(), 0, 1e-6) << i;
  }
  {
    SCOPED_TRACE("a second molar missing: the first molars");
    // The first molars stand askew, so that the pair used shows in the result.
    ArchTeethFixture jaw(kUpperArch, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    jaw.Feature(14)->SetToothEdgeMiddlePoint(ArchTeethFixture::Position(14) + CVector3d(0, 0, 6));
    const std::vector<CVector3d> out = fitted(jaw, serviceArch(0));
    const CVector3d front = (ArchTeethFixture::Position(8) + ArchTeethFixture::Position(9)) * 0.5;
    const CVector3d li = ArchTeethFixture::Position(3), ri = ArchTeethFixture::Position(14) + CVector3d(0, 0, 6);
    const CVector3d teeth = ((front - li).UnitVector() + (front - ri).UnitVector()).UnitVector();
    EXPECT_LT(CCommonMethod::AngleOfTwoVector(Facing(out), teeth), 0.01);
    // Guards the check above: the input arch already faces +z, so the teeth must face clearly
    // elsewhere or an arch left unturned would pass as well.
    EXPECT_GT(CCommonMethod::AngleOfTwoVector(teeth, CVector3d(0, 0, 1)), 1);
  }
  {
    SCOPED_TRACE("a central incisor missing: only projected");
    std::vector<ToothID> ids;
    for (ToothID id = 1; id <= 16; ++id)
      if (id != 8) ids.push_back(id);
    // Without tooth 8 there is no front point between the central incisors to aim at, so the 20
    // degree turn must remain in the result.
    ArchTeethFixture jaw(kUpperArch, ids);
    const std::vector<CVector3d> in = serviceArch(20);
    const std::vector<CVector3d> out = fitted(jaw, in);
    for (std::size_t i = 0; i < in.size(); ++i) EXPECT_NEAR((out[i] - onPlane(in)[i]).Length(), 0, 1e-9);
  }
}

TEST(DentalArchGenerationTest, ArchEndsAndMolarMidpoint) {
  ArchTeethFixture jaw(kUpperArch);
  const std::vector<CVector3d> seven = {CVector3d(-20, 0, 0), CVector3d(-10, 0, 10), CVector3d(0, 0, 20),
                                        CVector3d(10, 0, 10), CVector3d(20, 0, 0),   CVector3d(1, 0, 1),
                                        CVector3d(2, 0, 2)};
  jaw.dental->SetDentalArchPoints(seven);
  auto plane = vtkSmartPointer<vtkPlane>::New();
  // A new vtkPlane has its origin at (0, 0, 0), so setting the normal is enough to get the plane y
  // = 0.
  plane->SetNormal(0, 1, 0);
  // Tooth 14 first-molar point lifted: the projection brings it back.
  jaw.Feature(14)->SetToothEdgeMiddlePoint(ArchTeethFixture::Position(14) + CVector3d(0, 4, 0));
  // Only indexes 0 and 4 are replaced, each lying 25 from its second premolar towards the first
  // molar. Index 4 is the far end here, and points 5 and 6 stay as they are.
  ASSERT_TRUE(jaw.dental->ExtendArchEnds(plane));
  const CVector3d p4 = ArchTeethFixture::Position(4), p3 = ArchTeethFixture::Position(3);
  const CVector3d p13 = ArchTeethFixture::Position(13), p14 = ArchTeethFixture::Position(14);
  EXPECT_NEAR((jaw.dental->m_DentalArchPoints[0] - (p4 + (p3 - p4).UnitVector() * 25)).Length(), 0, 1e-9);
  EXPECT_NEAR((jaw.dental->m_DentalArchPoints[4] - (p13 + (p14 - p13).UnitVector() * 25)).Length(), 0, 1e-9);
  for (int i : {1, 2, 3, 5, 6}) EXPECT_EQ(jaw.dental->m_DentalArchPoints[i], seven[i]);

  // Only the first point of each pair counts: (-22, 3, 1) and (22, -1, 3) average to (0, 1, 2),
  // which the plane brings down to (0, 0, 2).
  const CVector3d ends[2] = {CVector3d(-22, 3, 1), CVector3d(0, 0, 0)};
  const CVector3d otherEnds[2] = {CVector3d(22, -1, 3), CVector3d(0, 0, 0)};
  jaw.Feature(3)->SetEdgeLineTwoEndPoints(ends);
  jaw.Feature(14)->SetEdgeLineTwoEndPoints(otherEnds);
  CVector3d midpoint(9, 9, 9);
  ASSERT_TRUE(jaw.dental->GetMolarMidpoint(kUpperArch, plane, midpoint));
  EXPECT_NEAR((midpoint - CVector3d(0, 0, 2)).Length(), 0, 1e-12);

  // Without the pairs nothing changes.
  ArchTeethFixture front(kUpperArch, {6, 7, 8, 9, 10, 11});
  front.dental->SetDentalArchPoints(seven);
  EXPECT_FALSE(front.dental->ExtendArchEnds(plane));
  EXPECT_EQ(front.dental->m_DentalArchPoints, seven);
  // Reset to a value no molar pair here gives, to show that a failed call leaves the output
  // argument alone.
  midpoint = CVector3d(9, 9, 9);
  EXPECT_FALSE(front.dental->GetMolarMidpoint(kUpperArch, plane, midpoint));
  EXPECT_EQ(midpoint, CVector3d(9, 9, 9));
}

TEST(DentalArchGenerationTest, FrontPointOnTheCircleBetweenThePremolars) {
  ArchTeethFixture jaw(kUpperArch);
  const std::vector<CVector3d> seven = {CVector3d(-20, 0, 0), CVector3d(-10, 0, 10), CVector3d(0, 0, 20),
                                        CVector3d(10, 0, 10), CVector3d(20, 0, 0),   CVector3d(1, 0, 1),
                                        CVector3d(2, 0, 2)};
  jaw.dental->SetDentalArchPoints(seven);
  auto plane = vtkSmartPointer<vtkPlane>::New();
  plane->SetNormal(0, 1, 0);
  // Premolars 4 and 13 stand symmetric: the circle's centre lies on x = 0,
  // and its forward point is radius ahead of it.
  const CVector3d centre = (ArchTeethFixture::Position(4) + ArchTeethFixture::Position(13)) * 0.5;
  ASSERT_NEAR(centre[0], 0, 1e-9);
  const double radius = 12;
  // The last argument is a point on the circle, not its centre. Its height of 3 must be projected
  // away first: the radius is then 12, where the raw distance would be about 12.37.
  ASSERT_TRUE(jaw.dental->AdjustArchToCircle(kUpperArch, plane, centre + CVector3d(radius, 3, 0)));
  EXPECT_NEAR((jaw.dental->m_DentalArchPoints[2] - (centre + CVector3d(0, 0, radius))).Length(), 0, 1e-6);
  for (int i : {0, 1, 3, 4, 5, 6}) EXPECT_EQ(jaw.dental->m_DentalArchPoints[i], seven[i]);

  vtkSmartPointer<vtkPolyData> circle = DentalArchObject::CreateCirclePolyData(centre, radius, plane);
  ASSERT_EQ(circle->GetNumberOfPoints(), 360);
  // Every 45th of the 360 points is enough to probe the circle all the way round.
  for (vtkIdType k = 0; k < 360; k += 45) {
    EXPECT_NEAR((CVector3d(circle->GetPoint(k)) - centre).Length(), radius, 1e-9);
    EXPECT_EQ(circle->GetPoint(k)[1], 0);
  }

  ArchTeethFixture front(kUpperArch, {6, 7, 8, 9, 10, 11});
  front.dental->SetDentalArchPoints(seven);
  // With no premolars there is no centre for the circle, so the call fails and the seven points
  // stay.
  EXPECT_FALSE(front.dental->AdjustArchToCircle(kUpperArch, plane, CVector3d(1, 0, 0)));
  EXPECT_EQ(front.dental->m_DentalArchPoints, seven);
}
