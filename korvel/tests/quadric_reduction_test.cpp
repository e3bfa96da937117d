#include <cmath>

#include <gtest/gtest.h>
#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CPolydataMethods.h"
#include "korvel/CQuadricReduction.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticShapes.h"
#include "tests/support/SyntheticTeeth.h"

using namespace molvra::test;

// The reduction of a generated jaw by a third, as a 450,000-triangle scan is
// bounded to 300,000: serial and in slabs, the budget exactly, a manifold
// surface in one piece without cracks along the cuts, and within 0.01 mm of
// the scan and of the height field it was generated from.
TEST(QuadricReductionTest, KeepsTheBudgetTheShapeAndTheSurface) {
  auto scan = MakeScanSurface(120000);
  const int border = CountBoundaryEdges(scan);
  for (int slabs : {1, 3, 6, 0}) {
    SCOPED_TRACE(slabs);
    vtkSmartPointer<vtkPolyData> reduced = CQuadricReduction::Reduce(scan, 80000, slabs);
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->GetNumberOfCells(), 80000);
    EXPECT_EQ(CountTriangles(reduced), 80000);
    EXPECT_TRUE(IsOrientedManifold(reduced));
    EXPECT_EQ(CountRegions(reduced), 1);
    EXPECT_EQ(CountCoincidentPoints(reduced), 0);
    EXPECT_LE(CountBoundaryEdges(reduced), border);
    EXPECT_EQ(CountDegenerateTriangles(reduced), 0);
    EXPECT_LE(MaxDistanceToSurface(reduced, scan), 0.01);
    EXPECT_LE(MaxDistanceToSurface(scan, reduced), 0.01);
    double worst = 0;
    for (vtkIdType i = 0; i < reduced->GetNumberOfPoints(); ++i)
      worst = std::max(worst, std::abs(HeightAboveScanSurface(reduced->GetPoint(i))));
    EXPECT_LE(worst, 0.01);
  }
}

// A closed surface of over a million triangles, reduced to 300,000 in
// slabs, stays closed: where the slabs meet, no two of them may both join the
// same two cut points (two edges, or two triangles over three cut points, in
// one place once the slabs are joined, which the repair then cuts out).
TEST(QuadricReductionTest, AClosedSurfaceStaysClosedWhereTheSlabsMeet) {
  auto surface = MakeLumpyEgg(8);
  ASSERT_GT(surface->GetNumberOfCells(), 1000000);
  ASSERT_EQ(CountBoundaryEdges(surface), 0);
  ASSERT_TRUE(IsOrientedManifold(surface));
  vtkSmartPointer<vtkPolyData> reduced = CQuadricReduction::Reduce(surface, 300000, 8);
  ASSERT_TRUE(reduced);
  EXPECT_EQ(reduced->GetNumberOfCells(), 300000);
  EXPECT_EQ(CountBoundaryEdges(reduced), 0);
  EXPECT_TRUE(IsOrientedManifold(reduced));
  EXPECT_EQ(CountRegions(reduced), 1);
  EXPECT_EQ(CountCoincidentPoints(reduced), 0);
}

// With keepBorder the border edges stay exactly as they were, in slabs or not.
TEST(QuadricReductionTest, KeptBorderComesBackUnchanged) {
  auto scan = MakeScanSurface(60000);
  const auto before = BorderEdgePlaces(scan);
  ASSERT_GT(before.size(), 0u);
  for (int slabs : {1, 3}) {
    SCOPED_TRACE(slabs);
    vtkSmartPointer<vtkPolyData> reduced = CQuadricReduction::Reduce(scan, 50000, slabs, true);
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->GetNumberOfCells(), 50000);
    EXPECT_TRUE(IsOrientedManifold(reduced));
    EXPECT_TRUE(BorderEdgePlaces(reduced) == before);
    EXPECT_LT(BorderEdgePlaces(CQuadricReduction::Reduce(scan, 50000, slabs)).size(), before.size())
        << "without keepBorder the border is reduced too";
  }
}

TEST(QuadricReductionTest, SmallMeshesAreCopiedAndNonManifoldOnesRefused) {
  auto scan = MakeScanSurface(3000);
  vtkSmartPointer<vtkPolyData> same = CQuadricReduction::Reduce(scan, 3000);
  ASSERT_TRUE(same);
  EXPECT_NE(same.Get(), scan.Get());
  EXPECT_EQ(same->GetNumberOfCells(), 3000);

  // A third triangle on one edge.
  auto fin = vtkSmartPointer<vtkPolyData>::New();
  fin->DeepCopy(scan);
  const vtkIdType apex = fin->GetPoints()->InsertNextPoint(0, 0, 40);
  vtkIdType n;
  const vtkIdType* ids;
  fin->GetPolys()->GetCellAtId(100, n, ids);
  const vtkIdType extra[3] = {ids[0], ids[1], apex};
  fin->GetPolys()->InsertNextCell(3, extra);
  EXPECT_FALSE(CQuadricReduction::Reduce(fin, 2000));

  // One triangle turned the other way.
  auto flipped = vtkSmartPointer<vtkPolyData>::New();
  flipped->DeepCopy(scan);
  flipped->GetPolys()->GetCellAtId(100, n, ids);
  const vtkIdType reversed[3] = {ids[0], ids[2], ids[1]};
  flipped->GetPolys()->ReplaceCellAtId(100, 3, reversed);
  EXPECT_FALSE(CQuadricReduction::Reduce(flipped, 2000));
}

// Two closed surfaces (octahedra) touching at one point: every edge has two
// triangles running it both ways, yet the point holds two fans. That is no
// surface to collapse on; the mending splits the point.
TEST(QuadricReductionTest, TwoClosedFansAtOnePointAreSplitBeforeTheReduction) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  points->InsertNextPoint(0, 0, 0);  // shared by both
  for (double cx : {1.0, -1.0}) {
    // Octahedron with its -x (or +x) corner at the origin.
    const vtkIdType base = points->GetNumberOfPoints();
    const double s = cx;
    points->InsertNextPoint(2 * s, 0, 0);
    points->InsertNextPoint(s, 1, 0);
    points->InsertNextPoint(s, 0, 1);
    points->InsertNextPoint(s, -1, 0);
    points->InsertNextPoint(s, 0, -1);
    const vtkIdType near = 0, far = base, ring[4] = {base + 1, base + 2, base + 3, base + 4};
    for (int i = 0; i < 4; ++i) {
      const vtkIdType a = ring[i], b = ring[(i + 1) % 4];
      // Outward for the +x octahedron; the mirrored one runs the other way.
      const vtkIdType up[3] = {far, s > 0 ? a : b, s > 0 ? b : a};
      const vtkIdType down[3] = {near, s > 0 ? b : a, s > 0 ? a : b};
      polys->InsertNextCell(3, up);
      polys->InsertNextCell(3, down);
    }
  }
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  ASSERT_EQ(CountBoundaryEdges(mesh), 0);

  EXPECT_FALSE(CQuadricReduction::Reduce(mesh, 100));
  double mending = -1;
  vtkSmartPointer<vtkPolyData> mended = CQuadricReduction::ReduceMended(mesh, 100, false, &mending);
  ASSERT_TRUE(mended);
  EXPECT_GE(mending, 0);
  EXPECT_EQ(mended->GetNumberOfCells(), 16);
  EXPECT_EQ(mended->GetNumberOfPoints(), 12);
  EXPECT_TRUE(IsOrientedManifold(mended));
  EXPECT_EQ(CountBoundaryEdges(mended), 0);
}

// A scan with the defects scans bring is mended on the triangles the
// reduction read: the result is the one of reducing the mended copy, within
// the budget and an oriented manifold.
TEST(QuadricReductionTest, AScanMendedOnItsOwnTrianglesReducesAsItsMendedCopy) {
  auto scan = MakeDefectiveScan(60000);
  ASSERT_FALSE(CQuadricReduction::Reduce(scan, 40000));
  vtkSmartPointer<vtkPolyData> copy = CPolydataMethods::OrientedManifoldCopy(scan);
  ASSERT_TRUE(copy);
  vtkSmartPointer<vtkPolyData> expected = CQuadricReduction::Reduce(copy, 40000);
  ASSERT_TRUE(expected);
  double mending = -1;
  vtkSmartPointer<vtkPolyData> reduced = CQuadricReduction::ReduceMended(scan, 40000, false, &mending);
  ASSERT_TRUE(reduced);
  EXPECT_GT(mending, 0);
  EXPECT_EQ(reduced->GetNumberOfCells(), 40000);
  EXPECT_TRUE(IsOrientedManifold(reduced));
  ASSERT_EQ(reduced->GetNumberOfPoints(), expected->GetNumberOfPoints());
  ASSERT_EQ(reduced->GetNumberOfCells(), expected->GetNumberOfCells());
  int differing = 0;
  for (vtkIdType c = 0; c < reduced->GetNumberOfCells(); ++c) {
    vtkIdType n, m;
    const vtkIdType *a, *b;
    reduced->GetPolys()->GetCellAtId(c, n, a);
    expected->GetPolys()->GetCellAtId(c, m, b);
    for (int k = 0; k < 3; ++k) {
      double p[3], q[3];
      reduced->GetPoint(a[k], p);
      expected->GetPoint(b[k], q);
      differing += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
    }
  }
  EXPECT_EQ(differing, 0);
}
