#include "korvel/CDeformMesh.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <vtkCellArray.h>
#include <vtkPoints.h>

namespace {

enum class Role { Free, Handle, Border };

Eigen::Vector3d PointOf(vtkPolyData* mesh, vtkIdType id) {
  double p[3];
  mesh->GetPoint(id, p);
  return {p[0], p[1], p[2]};
}

// Twice the area times the normal, fan from the first point.
Eigen::Vector3d AreaNormal(const std::vector<Eigen::Vector3d>& corners) {
  Eigen::Vector3d n = Eigen::Vector3d::Zero();
  for (size_t i = 1; i + 1 < corners.size(); ++i) n += (corners[i] - corners[0]).cross(corners[i + 1] - corners[0]);
  return n;
}

}  // namespace

bool CDeformMesh::Deform(vtkIdList* handleIds, vtkIdList* regionCells, double /*radius*/, const CVector3d& disp) {
  if (!m_Mesh || !handleIds || !regionCells || handleIds->GetNumberOfIds() == 0 || regionCells->GetNumberOfIds() == 0)
    return false;
  vtkPolyData* mesh = m_Mesh;
  if (mesh->NeedToBuildCells()) mesh->BuildCells();
  const vtkIdType pointCount = mesh->GetNumberOfPoints();
  const vtkIdType cellCount = mesh->GetNumberOfCells();

  // Local numbering of the region's points and the region's edges with the
  // number of region cells on each.
  std::unordered_map<vtkIdType, int> local;
  std::vector<vtkIdType> global;
  std::map<std::pair<int, int>, int> edgeUse;
  std::vector<vtkIdType> cellsUsed;
  for (vtkIdType c = 0; c < regionCells->GetNumberOfIds(); ++c) {
    const vtkIdType cellId = regionCells->GetId(c);
    if (cellId < 0 || cellId >= cellCount) return false;
    vtkIdType npts;
    const vtkIdType* pts;
    mesh->GetCellPoints(cellId, npts, pts);
    if (npts < 3) continue;
    cellsUsed.push_back(cellId);
    for (vtkIdType i = 0; i < npts; ++i) {
      if (local.emplace(pts[i], static_cast<int>(global.size())).second) global.push_back(pts[i]);
    }
    for (vtkIdType i = 0; i < npts; ++i) {
      const int a = local[pts[i]];
      const int b = local[pts[(i + 1) % npts]];
      if (a != b) ++edgeUse[{std::min(a, b), std::max(a, b)}];
    }
  }
  const int n = static_cast<int>(global.size());
  if (n == 0) return false;

  std::vector<Role> role(n, Role::Free);
  std::vector<std::vector<int>> neighbours(n);
  for (const auto& [edge, use] : edgeUse) {
    neighbours[edge.first].push_back(edge.second);
    neighbours[edge.second].push_back(edge.first);
    if (use != 2) role[edge.first] = role[edge.second] = Role::Border;
  }
  bool anyHandle = false;
  for (vtkIdType h = 0; h < handleIds->GetNumberOfIds(); ++h) {
    const vtkIdType id = handleIds->GetId(h);
    if (id < 0 || id >= pointCount) continue;
    auto it = local.find(id);
    if (it == local.end()) continue;
    role[it->second] = Role::Handle;
    anyHandle = true;
  }
  if (!anyHandle) return false;

  // Free points cut off from every handle and border point would make the
  // system singular; they keep weight 0.
  std::vector<char> reached(n, 0);
  std::deque<int> queue;
  for (int i = 0; i < n; ++i)
    if (role[i] != Role::Free) reached[i] = 1, queue.push_back(i);
  while (!queue.empty()) {
    const int i = queue.front();
    queue.pop_front();
    for (const int j : neighbours[i])
      if (!reached[j]) reached[j] = 1, queue.push_back(j);
  }

  std::vector<int> unknown(n, -1);
  int unknownCount = 0;
  for (int i = 0; i < n; ++i)
    if (role[i] == Role::Free && reached[i]) unknown[i] = unknownCount++;

  // Harmonic weights: at each free point the weight is the mean of its
  // neighbours' weights, 1 at the handles and 0 at the border.
  std::vector<double> weight(n, 0.0);
  for (int i = 0; i < n; ++i)
    if (role[i] == Role::Handle) weight[i] = 1.0;
  if (unknownCount > 0) {
    std::vector<Eigen::Triplet<double>> entries;
    Eigen::VectorXd rhs = Eigen::VectorXd::Zero(unknownCount);
    for (int i = 0; i < n; ++i) {
      const int row = unknown[i];
      if (row < 0) continue;
      entries.emplace_back(row, row, static_cast<double>(neighbours[i].size()));
      for (const int j : neighbours[i]) {
        if (unknown[j] >= 0)
          entries.emplace_back(row, unknown[j], -1.0);
        else
          rhs[row] += weight[j];
      }
    }
    Eigen::SparseMatrix<double> matrix(unknownCount, unknownCount);
    matrix.setFromTriplets(entries.begin(), entries.end());
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> solver(matrix);
    if (solver.info() != Eigen::Success) return false;
    const Eigen::VectorXd solution = solver.solve(rhs);
    if (solver.info() != Eigen::Success) return false;
    for (int i = 0; i < n; ++i) {
      if (unknown[i] < 0) continue;
      // The smoothstep keeps the order of the weights and gives the bump a
      // flat top and a tangent start at the border.
      const double w = std::clamp(solution[unknown[i]], 0.0, 1.0);
      weight[i] = w * w * (3.0 - 2.0 * w);
    }
  }

  // New positions, checked before anything is written.
  const Eigen::Vector3d d = disp.AsEigen();
  std::vector<Eigen::Vector3d> moved(n);
  for (int i = 0; i < n; ++i) moved[i] = PointOf(mesh, global[i]) + (role[i] == Role::Handle ? d : weight[i] * d);
  std::vector<Eigen::Vector3d> before, after;
  for (const vtkIdType cellId : cellsUsed) {
    vtkIdType npts;
    const vtkIdType* pts;
    mesh->GetCellPoints(cellId, npts, pts);
    before.clear();
    after.clear();
    for (vtkIdType i = 0; i < npts; ++i) {
      before.push_back(PointOf(mesh, pts[i]));
      after.push_back(moved[local[pts[i]]]);
    }
    const Eigen::Vector3d n0 = AreaNormal(before);
    if (n0.squaredNorm() == 0.0) continue;  // a degenerate cell has no side to turn
    if (n0.dot(AreaNormal(after)) <= 0.0) return false;
  }

  vtkPoints* points = mesh->GetPoints();
  for (int i = 0; i < n; ++i) {
    if (role[i] == Role::Border || (role[i] == Role::Free && weight[i] == 0.0)) continue;
    points->SetPoint(global[i], moved[i].data());
  }
  points->Modified();
  mesh->Modified();
  return true;
}
