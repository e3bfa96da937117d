// The geometry of the trimming step on fixtures of known ground truth: the
// faired hole fill, and the two-part marking along a drawn gum line.
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CGALFillHole.h"
#include "korvel/CPolydataMethods.h"
#include "tests/support/SyntheticRepairScans.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"

namespace {

// Keeps the order and any repeats of the ids, which the cases with a repeated id rely on.
vtkSmartPointer<vtkIdList> Ids(std::initializer_list<vtkIdType> ids) {
  auto list = vtkSmartPointer<vtkIdList>::New();
  for (vtkIdType id : ids) list->InsertNextId(id);
  return list;
}

// Points 0 to 19 of the holed sphere patch, in order around the hole. Their 20 edges are half of
// the 40 boundary edges the patch starts with; the other 20 form its outer border.
vtkSmartPointer<vtkIdList> HoleRim() {
  auto rim = vtkSmartPointer<vtkIdList>::New();
  for (vtkIdType i = 0; i < 20; ++i) rim->InsertNextId(i);
  return rim;
}

TEST(TrimGeometryTest, FairedFillClosesASphereHoleOnTheSphere) {
  auto mesh = molvra::test::MakeHoledSpherePatch();
  auto before = vtkSmartPointer<vtkPolyData>::New();
  // The fill changes the mesh in place, so a deep copy is needed to compare old points and
  // triangles afterwards.
  before->DeepCopy(mesh);
  ASSERT_EQ(molvra::test::CountBoundaryEdges(mesh), 40);
  vtkNew<vtkIdList> added;
  // The folder does not exist, and the fill still has to succeed.
  ASSERT_TRUE(CGALFillHole::FillHoles_Fair("/nonexistent/folder", mesh, HoleRim(), added));

  EXPECT_EQ(molvra::test::CountBoundaryEdges(mesh), 20) << "only the outer border remains";
  ASSERT_GT(added->GetNumberOfIds(), 0) << "a refined patch";
  EXPECT_EQ(mesh->GetNumberOfPoints(), before->GetNumberOfPoints() + added->GetNumberOfIds());
  for (vtkIdType i = 0; i < added->GetNumberOfIds(); ++i) {
    // New points are appended after the old ones, so the i-th added id is the old point count plus
    // i and no old id shifts.
    EXPECT_EQ(added->GetId(i), before->GetNumberOfPoints() + i);
    const double* p = mesh->GetPoint(added->GetId(i));
    // A flat cap would sink below the sphere in the middle of the hole; staying near the radius
    // shows that the patch follows the curvature around it.
    EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), molvra::test::kHoledSphereRadius, 0.1);
  }
  for (vtkIdType i = 0; i < before->GetNumberOfPoints(); ++i)
    for (int k = 0; k < 3; ++k) ASSERT_EQ(mesh->GetPoint(i)[k], before->GetPoint(i)[k]) << "point " << i;
  // The old triangles stay first and unchanged.
  for (vtkIdType c = 0; c < before->GetNumberOfCells(); ++c) {
    vtkNew<vtkIdList> a, b;
    mesh->GetCellPoints(c, a);
    before->GetCellPoints(c, b);
    for (vtkIdType k = 0; k < 3; ++k) ASSERT_EQ(a->GetId(k), b->GetId(k));
  }
  EXPECT_TRUE(molvra::test::IsOrientedManifold(mesh));
  EXPECT_FALSE(molvra::test::HasSelfIntersections(mesh));
  EXPECT_EQ(molvra::test::CountRegions(mesh), 1);
}

TEST(TrimGeometryTest, FillRefusesWhatIsNotOneWholeHoleAndLeavesTheMesh) {
  struct Case {
    const char* what;
    vtkSmartPointer<vtkIdList> rim;
  };
  auto partial = Ids({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Three neighbouring rim points listed backwards; 19 and 0 are neighbours because the rim closes
  // on itself.
  auto reversedStart = Ids({1, 0, 19});
  const Case cases[] = {
      {"two points", Ids({0, 1})},          {"an id beyond the mesh", Ids({0, 1, 2, 5000})},
      {"a repeated id", Ids({0, 1, 2, 1})}, {"half of the rim", partial},
      {"three rim points", reversedStart},  {"inner points, no boundary edge", Ids({45, 46, 47, 65})},
  };
  for (const Case& c : cases) {
    // Each case gets a new mesh, so a change made by one case cannot hide or cause a failure in
    // the next.
    auto mesh = molvra::test::MakeHoledSpherePatch();
    const vtkIdType points = mesh->GetNumberOfPoints(), cells = mesh->GetNumberOfCells();
    vtkNew<vtkIdList> added;
    EXPECT_FALSE(CGALFillHole::FillHoles_Fair("", mesh, c.rim, added)) << c.what;
    EXPECT_EQ(mesh->GetNumberOfPoints(), points) << c.what;
    EXPECT_EQ(mesh->GetNumberOfCells(), cells) << c.what;
    EXPECT_EQ(added->GetNumberOfIds(), 0) << c.what;
  }
  // A null mesh and a null list for the added ids are refused by the return value, too.
  EXPECT_FALSE(CGALFillHole::FillHoles_Fair("", nullptr, HoleRim(), nullptr));
}

TEST(TrimGeometryTest, FilterHoleBoundaryKeepsTheRimPointsInOrder) {
  auto mesh = molvra::test::MakeHoledSpherePatch();
  // Of the seven ids, 45 is an inner point, the second 4 is a repeat and 9999 lies beyond the
  // mesh, which leaves 3, 4, 5 and 219. The filter asks whether a point is on a boundary, not on
  // which one.
  auto kept = CGALFillHole::FilterHoleBoundary(mesh, Ids({3, 45, 4, 4, 5, 9999, 219}));
  ASSERT_EQ(kept->GetNumberOfIds(), 4);
  EXPECT_EQ(kept->GetId(0), 3);
  EXPECT_EQ(kept->GetId(1), 4);
  EXPECT_EQ(kept->GetId(2), 5);
  EXPECT_EQ(kept->GetId(3), 219) << "a point of the outer border";
}

// The marking along a gum line drawn through points of the known line: every
// cell well inside the line is on one side, every cell well outside on the
// other, and the two sides meet within one ring of the line.
TEST(TrimGeometryTest, GumLineMarkingSeparatesTheKnownSidesWithinOneRing) {
  for (int arch : {0, 1}) {
    molvra::test::TrimJaw jaw = molvra::test::MakeTrimJaw(arch);
    vtkNew<vtkPoints> loop;
    for (const CVector3d& p : molvra::test::TrimLinePoints(jaw, 60)) loop->InsertNextPoint(p.Data());
    vtkNew<vtkPointLocator> locator;
    locator->SetDataSet(jaw.mesh);
    locator->BuildLocator();
    int count = 0;
    auto line = CPolydataMethods::CalcCuttingLine(loop, jaw.mesh, locator, count);
    // Also keeps the loop below from passing on an empty line.
    ASSERT_GT(count, 100) << arch;
    for (vtkIdType i = 0; i < line->GetNumberOfPoints(); ++i)
      EXPECT_LT(std::abs(molvra::test::TrimLineMargin(line->GetPoint(i))), jaw.spacing) << arch;
    CPolydataMethods::MarkCellsTypeTwoPart(jaw.mesh, locator, line->GetPoints(), 1, 2, false);
    vtkDataArray* types = jaw.mesh->GetCellData()->GetArray("cellType");
    vtkDataArray* truth = jaw.mesh->GetCellData()->GetArray("truth");
    ASSERT_NE(types, nullptr);
    // The cell types met on each side. One value per set means that side is marked uniformly;
    // which of the two marks it gets is left open.
    std::set<int> inside, outside;
    for (vtkIdType c = 0; c < jaw.mesh->GetNumberOfCells(); ++c) {
      double centre[3] = {0, 0, 0};
      vtkNew<vtkIdList> pts;
      jaw.mesh->GetCellPoints(c, pts);
      for (vtkIdType k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a) centre[a] += jaw.mesh->GetPoint(pts->GetId(k))[a] / 3;
      const double margin = molvra::test::TrimLineMargin(centre);
      const int type = static_cast<int>(types->GetTuple1(c));
      // The margin is positive inside the line. A cell whose centre lies within one spacing of the
      // line joins neither set, unless its truth value is 2, which counts as inside at any margin.
      if (truth->GetTuple1(c) == 2 || margin > jaw.spacing) inside.insert(type);
      if (margin < -jaw.spacing) outside.insert(type);
    }
    // Exactly one element also rules out an empty set, whose begin() must not be dereferenced
    // below.
    ASSERT_EQ(inside.size(), 1u) << arch;
    ASSERT_EQ(outside.size(), 1u) << arch;
    EXPECT_NE(*inside.begin(), *outside.begin()) << arch;
  }
}

}  // namespace
