/*
 * Copies a mesh's points and triangles into flat arrays and derives from them who lies next to
 * whom. The constructor first builds a temporary table of the cells round each point, then uses it
 * both for the cell across each edge and for the neighbours of each point, so the table must be
 * complete before either step. Queries read only these copies, and later changes to the mesh do
 * not reach them.
 */
#include "korvel/CMeshGraph.h"

#include <algorithm>
#include <limits>

#include <Eigen/Geometry>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkIdList.h>
#include <vtkPoints.h>

CMeshGraph::CMeshGraph(vtkPolyData* mesh) {
  // Returning here leaves every array empty, m_offsets included, so no point or cell index is
  // valid.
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
    m_cells.reserve(static_cast<std::size_t>(polys->GetNumberOfCells()));
    auto cells = vtk::TakeSmartPointer(polys->NewIterator());
    for (cells->GoToFirstCell(); !cells->IsDoneWithTraversal(); cells->GoToNextCell()) {
      vtkIdType size = 0;
      const vtkIdType* ids = nullptr;
      cells->GetCurrentCell(size, ids);
      // A cell that is no triangle, or has an id out of range, is still pushed with -1 corners so
      // that later indices do not shift. The corners are set together, so testing t[0] is enough
      // below.
      Eigen::Vector3i cell(-1, -1, -1);
      if (size == 3 && ids[0] >= 0 && ids[1] >= 0 && ids[2] >= 0 && ids[0] < np && ids[1] < np && ids[2] < np)
        cell = Eigen::Vector3i(static_cast<int>(ids[0]), static_cast<int>(ids[1]), static_cast<int>(ids[2]));
      m_cells.push_back(cell);
    }
  }
  // The cells round every point, flat.
  std::vector<int> ringOffsets(m_points.size() + 1, 0), ring;
  for (const Eigen::Vector3i& t : m_cells)
    if (t[0] >= 0)
      for (int k = 0; k < 3; ++k) ++ringOffsets[static_cast<std::size_t>(t[k]) + 1];
  // Counts were stored one place up, so the running sum gives starts: counts 2, 1, 3 become 0, 2,
  // 3, 6.
  for (std::size_t i = 1; i < ringOffsets.size(); ++i) ringOffsets[i] += ringOffsets[i - 1];
  ring.resize(static_cast<std::size_t>(ringOffsets.back()));
  {
    std::vector<int> fill(ringOffsets.begin(), ringOffsets.end() - 1);
    for (int c = 0; c < CellCount(); ++c) {
      const Eigen::Vector3i& t = m_cells[static_cast<std::size_t>(c)];
      if (t[0] < 0) continue;
      for (int k = 0; k < 3; ++k) {
        ring[static_cast<std::size_t>(fill[static_cast<std::size_t>(t[k])]++)] = c;
        // Cells come in rising order, so the lowest one is kept.
        if (m_cellOfPoint[static_cast<std::size_t>(t[k])] < 0) m_cellOfPoint[static_cast<std::size_t>(t[k])] = c;
      }
    }
  }
  // Across edge a-b lies the first other cell round a that also holds b.
  m_cellNeighbours.assign(m_cells.size(), Eigen::Vector3i(-1, -1, -1));
  for (int c = 0; c < CellCount(); ++c) {
    const Eigen::Vector3i& t = m_cells[static_cast<std::size_t>(c)];
    if (t[0] < 0) continue;
    for (int k = 0; k < 3; ++k) {
      const int a = t[k], b = t[(k + 1) % 3];
      // Where three cells share an edge the links are not mutual: of cells 0, 1 and 2, cell 0 gets
      // 1, while 1 and 2 both get 0.
      for (int i = ringOffsets[static_cast<std::size_t>(a)]; i < ringOffsets[static_cast<std::size_t>(a) + 1]; ++i) {
        const int d = ring[static_cast<std::size_t>(i)];
        const Eigen::Vector3i& u = m_cells[static_cast<std::size_t>(d)];
        if (d != c && (u[0] == b || u[1] == b || u[2] == b)) {
          m_cellNeighbours[static_cast<std::size_t>(c)][k] = d;
          break;
        }
      }
    }
  }
  m_offsets.assign(m_points.size() + 1, 0);
  m_neighbours.reserve(ring.size() * 2);
  std::vector<int> around;
  for (std::size_t i = 0; i < m_points.size(); ++i) {
    around.clear();
    for (int r = ringOffsets[i]; r < ringOffsets[i + 1]; ++r) {
      const Eigen::Vector3i& t = m_cells[static_cast<std::size_t>(ring[static_cast<std::size_t>(r)])];
      for (int k = 0; k < 3; ++k)
        if (t[k] != static_cast<int>(i)) around.push_back(t[k]);
    }
    // An edge shared by two cells lists its far point twice; sorting brings the copies together
    // for unique.
    std::sort(around.begin(), around.end());
    around.erase(std::unique(around.begin(), around.end()), around.end());
    m_neighbours.insert(m_neighbours.end(), around.begin(), around.end());
    m_offsets[i + 1] = static_cast<int>(m_neighbours.size());
  }
}

std::vector<Eigen::Vector3d> CMeshGraph::PointNormals() const {
  std::vector<Eigen::Vector3d> normals(m_points.size(), Eigen::Vector3d::Zero());
  for (const Eigen::Vector3i& t : m_cells) {
    if (t[0] < 0) continue;
    // The cross product is twice the triangle's area long, so adding it unnormalised gives the
    // area weighting.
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
    // The strict comparison keeps the lowest index on a tie; without points the result stays -1.
    if (d < bestDistance) bestDistance = d, best = i;
  }
  return best;
}
