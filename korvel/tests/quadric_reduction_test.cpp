#include <cmath>

#include <gtest/gtest.h>
#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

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
