#include "korvel/CMeshGraph.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include <Eigen/Geometry>
#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkPoints.h>

CMeshGraph::CMeshGraph(vtkPolyData* mesh) {
  if (!mesh || !mesh->GetPoints()) return;
  const vtkIdType np = mesh->GetNumberOfPoints();
  m_points.resize(static_cast<std::size_t>(np));
  for (vtkIdType i = 0; i < np; ++i) {
    double p[3];
    mesh->GetPoint(i, p);
    m_points[static_cast<std::size_t>(i)] = Eigen::Vector3d(p[0], p[1], p[2]);
  }
  m_cellOfPoint.assign(m_points.size(), -1);
  vtkCellArray* polys = mesh->GetPolys();
  // Meshes here carry triangles only in their polys, so cell c is poly c.
  if (polys) {
    auto ids = vtkSmartPointer<vtkIdList>::New();
    polys->InitTraversal();
    while (polys->GetNextCell(ids)) {
      Eigen::Vector3i cell(-1, -1, -1);
      if (ids->GetNumberOfIds() == 3)
        cell = Eigen::Vector3i(static_cast<int>(ids->GetId(0)), static_cast<int>(ids->GetId(1)),
                               static_cast<int>(ids->GetId(2)));
      m_cells.push_back(cell);
    }
  }
  std::vector<std::vector<int>> adjacent(m_points.size());
  std::unordered_map<long long, int> halfEdges;
  halfEdges.reserve(m_cells.size() * 3);
  m_cellNeighbours.assign(m_cells.size(), Eigen::Vector3i(-1, -1, -1));
  auto key = [](int a, int b) { return (static_cast<long long>(std::min(a, b)) << 32) | std::max(a, b); };
  for (int c = 0; c < CellCount(); ++c) {
    const Eigen::Vector3i& t = m_cells[c];
    if (t[0] < 0) continue;
    for (int k = 0; k < 3; ++k) {
      const int a = t[k], b = t[(k + 1) % 3];
      if (m_cellOfPoint[a] < 0) m_cellOfPoint[a] = c;
      adjacent[a].push_back(b);
      adjacent[b].push_back(a);
      const auto found = halfEdges.find(key(a, b));
      if (found == halfEdges.end()) {
        halfEdges.emplace(key(a, b), c * 3 + k);
      } else {
        const int other = found->second / 3, otherEdge = found->second % 3;
        m_cellNeighbours[c][k] = other;
        m_cellNeighbours[other][otherEdge] = c;
      }
    }
  }
  m_offsets.assign(m_points.size() + 1, 0);
  for (std::size_t i = 0; i < adjacent.size(); ++i) {
    std::sort(adjacent[i].begin(), adjacent[i].end());
    adjacent[i].erase(std::unique(adjacent[i].begin(), adjacent[i].end()), adjacent[i].end());
    m_offsets[i + 1] = m_offsets[i] + static_cast<int>(adjacent[i].size());
  }
  m_neighbours.reserve(static_cast<std::size_t>(m_offsets.back()));
  for (const auto& list : adjacent) m_neighbours.insert(m_neighbours.end(), list.begin(), list.end());
}

std::vector<Eigen::Vector3d> CMeshGraph::PointNormals() const {
  std::vector<Eigen::Vector3d> normals(m_points.size(), Eigen::Vector3d::Zero());
  for (const Eigen::Vector3i& t : m_cells) {
    if (t[0] < 0) continue;
    const Eigen::Vector3d n = (m_points[t[1]] - m_points[t[0]]).cross(m_points[t[2]] - m_points[t[0]]);
    for (int k = 0; k < 3; ++k) normals[t[k]] += n;
  }
  for (auto& n : normals)
    if (n.norm() > 0) n.normalize();
  return normals;
}

int CMeshGraph::NearestPoint(const Eigen::Vector3d& p) const {
  int best = -1;
  double bestDistance = std::numeric_limits<double>::max();
  for (int i = 0; i < PointCount(); ++i) {
    const double d = (m_points[i] - p).squaredNorm();
    if (d < bestDistance) bestDistance = d, best = i;
  }
  return best;
}
