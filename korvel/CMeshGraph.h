#pragma once

#include <vector>

#include <Eigen/Core>
#include <vtkPolyData.h>

#include "korvel/KorvelExport.h"

// Points, triangles and edge neighbours of a triangle mesh in flat arrays, so
// that walks over a whole jaw stay cheap. Cells other than triangles are left
// out (their index keeps its place with no corners).
class KORVEL_API CMeshGraph {
 public:
  explicit CMeshGraph(vtkPolyData* mesh);

  int PointCount() const { return static_cast<int>(m_points.size()); }
  int CellCount() const { return static_cast<int>(m_cells.size()); }
  const Eigen::Vector3d& Point(int i) const { return m_points[i]; }
  const std::vector<Eigen::Vector3d>& Points() const { return m_points; }
  // Corners of cell c (all -1 for a cell that is no triangle).
  const Eigen::Vector3i& Cell(int c) const { return m_cells[c]; }
  // Neighbouring points of i, through the edges.
  const int* NeighbourBegin(int i) const { return m_neighbours.data() + m_offsets[i]; }
  const int* NeighbourEnd(int i) const { return m_neighbours.data() + m_offsets[i + 1]; }
  // The cells across the three edges of c (-1 where there is none);
  // edge k runs from corner k to corner k + 1.
  const Eigen::Vector3i& CellNeighbours(int c) const { return m_cellNeighbours[c]; }
  // One cell using point i, -1 for none.
  int CellOfPoint(int i) const { return m_cellOfPoint[i]; }
  // Area-weighted unit normals of the points.
  std::vector<Eigen::Vector3d> PointNormals() const;
  // The nearest point to p (linear scan; callers with many queries use a locator).
  int NearestPoint(const Eigen::Vector3d& p) const;

 private:
  std::vector<Eigen::Vector3d> m_points;
  std::vector<Eigen::Vector3i> m_cells;
  std::vector<Eigen::Vector3i> m_cellNeighbours;
  std::vector<int> m_offsets, m_neighbours, m_cellOfPoint;
};
