// The flat graph the segmentation walks: edge neighbours of cells and points,
// and cells it cannot use kept in their place with no corners.
#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>

#include "korvel/CMeshGraph.h"

namespace {

// Two triangles on the square 0-1-2-3 sharing the diagonal 0-2, then a quad,
// a triangle naming a point the mesh does not have, and a last triangle.
vtkSmartPointer<vtkPolyData> Mesh() {
  auto points = vtkSmartPointer<vtkPoints>::New();
  const double corners[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
  for (const auto& p : corners) points->InsertNextPoint(p);
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  const vtkIdType a[3] = {0, 1, 2}, b[3] = {0, 2, 3}, quad[4] = {0, 1, 2, 3}, bad[3] = {1, 4, 99}, c[3] = {1, 4, 2};
  polys->InsertNextCell(3, a);
  polys->InsertNextCell(3, b);
  polys->InsertNextCell(4, quad);
  polys->InsertNextCell(3, bad);
  polys->InsertNextCell(3, c);
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  return mesh;
}

TEST(MeshGraphTest, NeighboursAcrossEdgesAndUnusableCellsLeftOut) {
  const CMeshGraph g(Mesh());
  ASSERT_EQ(g.PointCount(), 5);
  ASSERT_EQ(g.CellCount(), 5);
  // The quad and the triangle with a point beyond the mesh keep their index, without corners.
  EXPECT_EQ(g.Cell(2), Eigen::Vector3i(-1, -1, -1));
  EXPECT_EQ(g.Cell(3), Eigen::Vector3i(-1, -1, -1));
  EXPECT_EQ(g.Cell(4), Eigen::Vector3i(1, 4, 2));
  // Edge k runs from corner k to k + 1: cell 0's edges 0-1, 1-2, 2-0.
  EXPECT_EQ(g.CellNeighbours(0), Eigen::Vector3i(-1, 4, 1));
  EXPECT_EQ(g.CellNeighbours(1), Eigen::Vector3i(0, -1, -1));
  EXPECT_EQ(g.CellNeighbours(4), Eigen::Vector3i(-1, -1, 0));
  EXPECT_EQ(g.CellNeighbours(3), Eigen::Vector3i(-1, -1, -1));
  const std::vector<int> around0(g.NeighbourBegin(0), g.NeighbourEnd(0));
  EXPECT_EQ(around0, (std::vector<int>{1, 2, 3}));
  const std::vector<int> around4(g.NeighbourBegin(4), g.NeighbourEnd(4));
  EXPECT_EQ(around4, (std::vector<int>{1, 2}));
  EXPECT_EQ(g.CellOfPoint(4), 4);
  EXPECT_EQ(g.NearestPoint(Eigen::Vector3d(1.9, 0.2, 0)), 4);
}

}  // namespace
