#include "korvel/CVirtualRoot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>

namespace {

std::uint64_t EdgeKey(vtkIdType u, vtkIdType v) {
  if (u > v) std::swap(u, v);
  return (static_cast<std::uint64_t>(u) << 32) | static_cast<std::uint32_t>(v);
}

// The crown's boundary loops, each in the order of the crown's own
// triangles (so a root joined against that order keeps the orientation).
std::vector<std::vector<vtkIdType>> RimLoops(vtkPolyData* crown) {
  std::vector<std::vector<vtkIdType>> polygons;
  auto it = vtk::TakeSmartPointer(crown->GetPolys()->NewIterator());
  for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
    vtkIdType n;
    const vtkIdType* ids;
    it->GetCurrentCell(n, ids);
    polygons.emplace_back(ids, ids + n);
  }
  std::unordered_map<std::uint64_t, int> uses;
  for (const auto& p : polygons)
    for (std::size_t k = 0; k < p.size(); ++k) ++uses[EdgeKey(p[k], p[(k + 1) % p.size()])];
  std::unordered_map<vtkIdType, vtkIdType> next;
  for (const auto& p : polygons)
    for (std::size_t k = 0; k < p.size(); ++k) {
      const vtkIdType u = p[k], v = p[(k + 1) % p.size()];
      if (uses[EdgeKey(u, v)] == 1) next.emplace(u, v);
    }
  std::vector<std::vector<vtkIdType>> loops;
  std::unordered_set<vtkIdType> taken;
  for (const auto& [start, unused] : next) {
    if (taken.count(start)) continue;
    std::vector<vtkIdType> loop;
    vtkIdType at = start;
    while (!taken.count(at)) {
      taken.insert(at);
      loop.push_back(at);
      auto n = next.find(at);
      if (n == next.end()) break;
      at = n->second;
    }
    if (at == start && loop.size() >= 3) loops.push_back(loop);
  }
  return loops;
}

}  // namespace

bool CVirtualRoot::Update() {
  m_output = vtkSmartPointer<vtkPolyData>::New();
  if (!m_crown || !m_crown->GetPoints() || !m_crown->GetPolys()) return false;
  m_output->DeepCopy(m_crown);
  const CVector3d d = m_direction.UnitVector();
  if (d.Length() == 0.0) return false;
  const auto loops = RimLoops(m_crown);
  if (loops.empty()) return false;

  // The rim: the loop nearest the boundary line's first point, else the longest.
  std::size_t chosen = 0;
  if (m_boundary && m_boundary->GetNumberOfPoints() > 0) {
    const CVector3d target(m_boundary->GetPoint(0));
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t l = 0; l < loops.size(); ++l)
      for (vtkIdType id : loops[l]) {
        const double dist = (CVector3d(m_crown->GetPoint(id)) - target).Length();
        if (dist < best) best = dist, chosen = l;
      }
  } else {
    for (std::size_t l = 1; l < loops.size(); ++l)
      if (loops[l].size() > loops[chosen].size()) chosen = l;
  }
  const std::vector<vtkIdType>& rim = loops[chosen];
  const std::size_t n = rim.size();

  CVector3d centre;
  for (vtkIdType id : rim) centre += CVector3d(m_crown->GetPoint(id));
  centre /= static_cast<double>(n);
  // The crown's height above the rim sets the root's length.
  double height = 0.0;
  for (vtkIdType i = 0; i < m_crown->GetNumberOfPoints(); ++i)
    height = std::max(height, (centre - CVector3d(m_crown->GetPoint(i))).DotVector(d));
  if (height <= 0.0) {
    for (vtkIdType id : rim) height = std::max(height, (CVector3d(m_crown->GetPoint(id)) - centre).Length());
  }
  const double length = std::max(0.0, m_rootLength) * height;
  if (length <= 0.0) return false;

  const double scaleAt = std::clamp(m_scaleAt, 0.05, 0.95);
  const double sectionScale = std::max(0.0, m_sectionScale);
  auto scaleOf = [&](double t) {
    if (t <= scaleAt) return 1.0 + (sectionScale - 1.0) * t / scaleAt;
    const double s = (t - scaleAt) / (1.0 - scaleAt);
    return sectionScale * std::sqrt(std::max(0.0, 1.0 - s * s));
  };

  vtkPoints* points = m_output->GetPoints();
  vtkCellArray* polys = m_output->GetPolys();
  const int rings = 12;
  std::vector<std::vector<vtkIdType>> ring(rings);
  ring[0] = rim;
  for (int k = 1; k < rings; ++k) {
    const double t = double(k) / rings;
    for (std::size_t i = 0; i < n; ++i) {
      const CVector3d r = CVector3d(m_crown->GetPoint(rim[i])) - centre;
      const double along = r.DotVector(d);
      const CVector3d across = r - d * along;
      const CVector3d p = centre + d * (length * t + along * (1.0 - t)) + across * scaleOf(t);
      ring[k].push_back(points->InsertNextPoint(p.Data()));
    }
  }
  const vtkIdType apex = points->InsertNextPoint((centre + d * length).Data());

  if (m_smooth) {
    // Each root point moves towards the mean of its ring neighbours and the
    // points above and below it; the rim and the apex stay.
    for (int pass = 0; pass < 5; ++pass)
      for (int k = 1; k < rings; ++k) {
        std::vector<CVector3d> moved(n);
        for (std::size_t i = 0; i < n; ++i) {
          auto at = [&](int kk, std::size_t ii) {
            return kk >= rings ? CVector3d(points->GetPoint(apex)) : CVector3d(points->GetPoint(ring[kk][ii]));
          };
          const CVector3d mean =
              (at(k, (i + n - 1) % n) + at(k, (i + 1) % n) + at(k - 1, i) + at(k + 1 < rings ? k + 1 : rings, i)) / 4.0;
          moved[i] = at(k, i) * 0.5 + mean * 0.5;
        }
        for (std::size_t i = 0; i < n; ++i) points->SetPoint(ring[k][i], moved[i].Data());
      }
  }

  // Against the rim's order, so that every shared edge runs both ways once.
  for (int k = 0; k + 1 < rings; ++k)
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = (i + 1) % n;
      const vtkIdType t1[3] = {ring[k][j], ring[k][i], ring[k + 1][i]};
      const vtkIdType t2[3] = {ring[k][j], ring[k + 1][i], ring[k + 1][j]};
      polys->InsertNextCell(3, t1);
      polys->InsertNextCell(3, t2);
    }
  for (std::size_t i = 0; i < n; ++i) {
    const vtkIdType t[3] = {ring[rings - 1][(i + 1) % n], ring[rings - 1][i], apex};
    polys->InsertNextCell(3, t);
  }
  m_output->Modified();
  return true;
}
