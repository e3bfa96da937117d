/*
 * Grows roots under synthetic cut crowns and checks the meshes by topology, volume and geometry,
 * with no stored results to compare with. Grow runs one filter instance from a set of parameters,
 * while ExpectedApex works out from the same crown where the tip belongs, so two separate
 * calculations meet in the checks. The tests that need a jaw share one that is built on first use.
 * The last test covers inputs that get no root, where Update returns false but the output can
 * still be read.
 */
#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVirtualRoot.h"
#include "tests/support/SyntheticCutCrowns.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"

namespace {

using molvra::test::CrownBorder;
using molvra::test::CutCrown;

// Filled by position in brace lists, so the order of the fields is part of every table row:
// length, s1, s2, smooth.
struct RootSettings {
  double length, s1, s2;
  bool smooth;
};

// The reference axis stays the crown's own even when the direction is tilted. EXPECT is used
// because ASSERT can't be used in a function that returns a value. The returned smart pointer
// takes its reference before the local filter is destroyed, so the mesh outlives it.
vtkSmartPointer<vtkPolyData> Grow(const CutCrown& c, const CVector3d& direction, const RootSettings& r) {
  CVirtualRoot root;
  root.SetInputData(c.crown);
  root.SetBoundaryLine(c.border);
  root.SetDirection(direction, c.axis2);
  root.SetRootLength(r.length);
  root.SetRootScale(r.s1, r.s2);
  root.SetIsSmooth(r.smooth);
  EXPECT_TRUE(root.Update());
  return root.GetOutputData();
}

// Where the rule puts the apex, from the fixture's own border and crown.
CVector3d ExpectedApex(const CutCrown& c, const CVector3d& d, double length, double* rootLength) {
  // Relies on a default CVector3d being zero. The centre is the plain mean of the border's points,
  // so the border must not be empty.
  CVector3d centre;
  for (vtkIdType i = 0; i < c.border->GetNumberOfPoints(); ++i) centre += CVector3d(c.border->GetPoint(i));
  centre /= static_cast<double>(c.border->GetNumberOfPoints());
  // The crown's height is its farthest reach from the centre against d, and d must have unit
  // length. Starting at zero ignores points on the root side. A crown reaching 8 with a length
  // factor of 2 gives a root 16 long.
  double height = 0.0;
  for (vtkIdType i = 0; i < c.crown->GetNumberOfPoints(); ++i)
    height = std::max(height, (centre - CVector3d(c.crown->GetPoint(i))).DotVector(d));
  *rootLength = length * height;
  return centre + d * (length * height);
}

// The jaw is built once, on the first call, and handed out by const reference, so the tests see
// the same geometry in whatever order they run.
const molvra::test::SyntheticJaw& LowerJaw() {
  static const molvra::test::SyntheticJaw jaw = molvra::test::MakeSyntheticJaw(20000, 1);
  return jaw;
}

}  // namespace

// Every crown shape (central incisor, canine, premolar, molar) with every
// border kind, along the long axis and tilted, with the settings of the
// preview, the confirmed root and the caps: one closed, outward, manifold
// tooth without self-intersections, the crown untouched, the apex in place.
TEST(VirtualRootTest, EveryCrownAndBorderGivesOneClosedOutwardTooth) {
  const RootSettings settings[] = {{2.0, 0.6, 0.7, false}, {2.0, 0.7, 0.7, true}, {1.0, 0.5, 0.7, true}};
  // Four teeth, three borders, three directions and three settings make 108 roots.
  for (int toothId : {25, 27, 29, 30}) {
    for (CrownBorder border : {CrownBorder::kGumLine, CrownBorder::kStaircase, CrownBorder::kWavyClip}) {
      // The cut crown is checked for self-intersections first, so that one found later in the
      // tooth comes from the root and not from the fixture.
      const CutCrown crown = molvra::test::CutCrownFromJaw(LowerJaw(), toothId, border);
      ASSERT_FALSE(molvra::test::HasSelfIntersections(crown.crown));
      // A drag tilts the root; about 20 degrees facially and mesially.
      const CVector3d facial = (crown.rootDirection + crown.axis2 * 0.35).UnitVector();
      // The cross product is perpendicular to both the root direction and axis2, so this tilt goes
      // sideways to the facial one.
      const CVector3d mesial = (crown.rootDirection + crown.rootDirection.CrossVector(crown.axis2) * 0.35).UnitVector();
      for (const CVector3d& d : {crown.rootDirection, facial, mesial}) {
        for (const RootSettings& r : settings) {
          SCOPED_TRACE(testing::Message()
                       << "tooth " << toothId << ", " << molvra::test::CrownBorderName(border)
                       << (d == facial   ? ", facial tilt"
                           : d == mesial ? ", mesial tilt"
                                         : "")
                       << ", length " << r.length << ", s1 " << r.s1 << (r.smooth ? ", smooth" : ""));
          vtkSmartPointer<vtkPolyData> tooth = Grow(crown, d, r);
          // Order matters for reading the results: the sign of the volume tells outward from
          // inward only for a closed mesh with consistent orientation.
          EXPECT_EQ(molvra::test::CountBoundaryEdges(tooth), 0);
          EXPECT_TRUE(molvra::test::IsOrientedManifold(tooth));
          EXPECT_GT(molvra::test::SignedVolume(tooth), 0.0);
          EXPECT_FALSE(molvra::test::HasSelfIntersections(tooth));
          // Stops here if points are missing, because the loop below reads the tooth by the
          // crown's point ids.
          ASSERT_GE(tooth->GetNumberOfPoints(), crown.crown->GetNumberOfPoints());
          // The crown's points must come first in the tooth, under their old ids and with exactly
          // equal coordinates; root points follow them.
          int moved = 0;
          for (vtkIdType i = 0; i < crown.crown->GetNumberOfPoints(); ++i)
            moved += CVector3d(tooth->GetPoint(i)) != CVector3d(crown.crown->GetPoint(i));
          EXPECT_EQ(moved, 0);
          double rootLength = 0.0;
          const CVector3d expected = ExpectedApex(crown, d, r.length, &rootLength);
          CVector3d apex;
          // The start value lies below any real projection, so the first point is taken even when
          // its projection is negative.
          double deepest = -1e300;
          for (vtkIdType i = 0; i < tooth->GetNumberOfPoints(); ++i) {
            const CVector3d p(tooth->GetPoint(i));
            if (p.DotVector(d) > deepest) deepest = p.DotVector(d), apex = p;
          }
          EXPECT_LE((apex - expected).Length(), 0.1 * rootLength);
        }
      }
    }
  }
}

// s1 narrows the root along the reference axis, s2 across it: at mid length
// the section's extents are those fractions of the rim's.
TEST(VirtualRootTest, ScalesNarrowAlongAndAcrossTheReferenceAxis) {
  const CutCrown crown = molvra::test::CutCrownFromJaw(LowerJaw(), 30, CrownBorder::kGumLine);
  const CVector3d d = crown.rootDirection;
  const CVector3d a = crown.axis2;
  const CVector3d b = d.CrossVector(a);
  vtkSmartPointer<vtkPolyData> tooth = Grow(crown, d, {2.0, 0.5, 0.8, false});
  double rootLength = 0.0;
  const CVector3d apex = ExpectedApex(crown, d, 2.0, &rootLength);
  // Goes back from the apex to the border's centre, since ExpectedApex returns only the tip and
  // the length.
  const CVector3d centre = apex - d * rootLength;
  // Half-width of a mesh slice along an axis. A point's depth t is 0 at the border centre and 1 at
  // the apex, and only points from id first onward with t inside the range count. A slice without
  // points gives 0.
  auto extent = [&](vtkPolyData* mesh, const CVector3d& axis, double from, double to, vtkIdType first) {
    double e = 0.0;
    for (vtkIdType i = first; i < mesh->GetNumberOfPoints(); ++i) {
      const CVector3d r = CVector3d(mesh->GetPoint(i)) - centre;
      const double t = r.DotVector(d) / rootLength;
      if (t >= from && t <= to) e = std::max(e, std::abs(r.DotVector(axis)));
    }
    return e;
  };
  const vtkIdType rootStart = crown.crown->GetNumberOfPoints();
  const double rimA = extent(crown.crown, a, -1.0, 1.0, 0), rimB = extent(crown.crown, b, -1.0, 1.0, 0);
  // The accepted ranges, 0.42 to 0.58 here and 0.72 to 0.88 below, don't overlap, so swapped
  // scales would fail. Starting at rootStart keeps crown points out of the slice.
  EXPECT_NEAR(extent(tooth, a, 0.45, 0.55, rootStart) / rimA, 0.5, 0.08);
  EXPECT_NEAR(extent(tooth, b, 0.45, 0.55, rootStart) / rimB, 0.8, 0.08);
}

// Instances share nothing: sixteen at once on one crown each give what one
// thread gives, point for point.
TEST(VirtualRootTest, SixteenAtOnceEqualOneAfterAnother) {
  std::vector<CutCrown> crowns;
  // Ids 18 to 31 give fourteen crowns when the jaw has them all; slots 14 and 15 then repeat
  // crowns 0 and 1.
  for (int id = 18; id <= 31 && crowns.size() < 16; ++id)
    if (LowerJaw().teeth.count(id))
      crowns.push_back(molvra::test::CutCrownFromJaw(LowerJaw(), id, CrownBorder::kStaircase));
  while (crowns.size() < 16) crowns.push_back(crowns[crowns.size() % 14]);
  const RootSettings r{2.0, 0.7, 0.7, true};
  // The parallel vector has its full size from the start, so each thread writes its own slot and
  // nothing is reallocated meanwhile.
  std::vector<vtkSmartPointer<vtkPolyData>> serial, parallel(crowns.size());
  for (const CutCrown& c : crowns) serial.push_back(Grow(c, c.rootDirection, r));
  std::vector<std::thread> threads;
  // The index is captured by value because the loop goes on changing it; the rest is captured by
  // reference and outlives the threads, which are joined below.
  for (std::size_t i = 0; i < crowns.size(); ++i)
    threads.emplace_back([&, i] { parallel[i] = Grow(crowns[i], crowns[i].rootDirection, r); });
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < crowns.size(); ++i) {
    ASSERT_EQ(parallel[i]->GetNumberOfPoints(), serial[i]->GetNumberOfPoints());
    ASSERT_EQ(parallel[i]->GetNumberOfPolys(), serial[i]->GetNumberOfPolys());
    for (vtkIdType p = 0; p < serial[i]->GetNumberOfPoints(); ++p)
      ASSERT_EQ(CVector3d(parallel[i]->GetPoint(p)), CVector3d(serial[i]->GetPoint(p))) << "crown " << i;
  }
}

TEST(VirtualRootTest, ClosedOrMissingCrownOrNoDirectionGivesNoRoot) {
  const auto tooth = molvra::test::MakeSyntheticTooth(molvra::test::CrownShape(), 6);
  CVirtualRoot closed;
  closed.SetInputData(tooth.solid);
  closed.SetDirection(CVector3d(0, 0, -1), CVector3d(0, 1, 0));
  EXPECT_FALSE(closed.Update());
  // A refused closed mesh still comes out with the input's polygon count, so a caller can read the
  // output after a failure.
  EXPECT_EQ(closed.GetOutputData()->GetNumberOfPolys(), tooth.solid->GetNumberOfPolys());
  CVirtualRoot none;
  EXPECT_FALSE(none.Update());
  EXPECT_EQ(none.GetOutputData()->GetNumberOfPoints(), 0);
  CVirtualRoot noDirection;
  noDirection.SetInputData(tooth.crown);
  // The direction is the zero vector here, while the reference axis is a usable one.
  noDirection.SetDirection(CVector3d(), CVector3d(0, 1, 0));
  EXPECT_FALSE(noDirection.Update());
  EXPECT_EQ(noDirection.GetOutputData()->GetNumberOfPolys(), tooth.crown->GetNumberOfPolys());
}
