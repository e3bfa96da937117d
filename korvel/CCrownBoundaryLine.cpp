#include "korvel/CCrownBoundaryLine.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>

#include <Eigen/Eigenvalues>
#include <Eigen/Geometry>
#include <vtkCellLocator.h>
#include <vtkGenericCell.h>
#include <vtkIdList.h>
#include <vtkPointLocator.h>
#include <limits>

#include "korvel/CMeshGraph.h"

namespace {

// A region never reaches further from its seed than this along the surface.
constexpr double kReach = 16.0;
// Passes of neighbour averaging over the concavity, and along the line.
constexpr int kSmoothing = 2;
constexpr int kLoopPasses = 3;
// A cell is a crown's when two of its corners are: the border then runs
// through the crest rather than a ring inside it.
constexpr int kMajority = 2;

// Signed curvature proxy per point, convex positive: the umbrella vector
// along the normal, over the squared mean edge length, smoothed twice over
// the neighbours so that scan noise does not stop the growth.
std::vector<double> Convexity(const CMeshGraph& g, const Eigen::Vector3d& up) {
  std::vector<Eigen::Vector3d> normals = g.PointNormals();
  double orientation = 0;
  for (const auto& n : normals) orientation += n.dot(up);
  const double sign = orientation < 0 ? -1.0 : 1.0;
  std::vector<double> c(g.PointCount(), 0.0);
  for (int i = 0; i < g.PointCount(); ++i) {
    Eigen::Vector3d mean = Eigen::Vector3d::Zero();
    double edges = 0;
    int count = 0;
    for (const int* j = g.NeighbourBegin(i); j != g.NeighbourEnd(i); ++j, ++count) {
      mean += g.Point(*j);
      edges += (g.Point(*j) - g.Point(i)).squaredNorm();
    }
    if (count < 3 || edges <= 0) continue;
    mean /= count;
    c[i] = sign * 2 * (g.Point(i) - mean).dot(normals[i]) / (edges / count);
  }
  for (int pass = 0; pass < kSmoothing; ++pass) {
    std::vector<double> s(c.size());
    for (int i = 0; i < g.PointCount(); ++i) {
      double sum = c[i];
      int count = 1;
      for (const int* j = g.NeighbourBegin(i); j != g.NeighbourEnd(i); ++j, ++count) sum += c[*j];
      s[i] = sum / count;
    }
    c.swap(s);
  }
  return c;
}

// The longest closed chain of border edges of the cells whose corners all
// belong to the region.
std::vector<int> OuterBorder(const CMeshGraph& g, const std::vector<int>& label, int region) {
  std::map<int, std::vector<int>> next;  // directed border edges a -> b
  auto Member = [&](const Eigen::Vector3i& t) {
    return (label[t[0]] == region) + (label[t[1]] == region) + (label[t[2]] == region) >= kMajority;
  };
  for (int c = 0; c < g.CellCount(); ++c) {
    const Eigen::Vector3i& t = g.Cell(c);
    if (t[0] < 0 || !Member(t)) continue;
    for (int k = 0; k < 3; ++k) {
      const int other = g.CellNeighbours(c)[k];
      const bool inside = other >= 0 && Member(g.Cell(other));
      if (!inside) next[t[k]].push_back(t[(k + 1) % 3]);
    }
  }
  std::vector<int> best;
  std::map<int, std::size_t> used;
  for (auto& entry : next) {
    while (used[entry.first] < entry.second.size()) {
      std::vector<int> chain{entry.first};
      int at = entry.first;
      while (true) {
        auto& outs = next[at];
        std::size_t& u = used[at];
        if (u >= outs.size()) break;
        at = outs[u++];
        if (at == entry.first) break;
        chain.push_back(at);
        if (chain.size() > next.size() + 1) break;
      }
      if (at == entry.first && chain.size() > best.size()) best = chain;
    }
  }
  return best;
}

}  // namespace

CCrownBoundaryLine::CCrownBoundaryLine() : m_empty(vtkSmartPointer<vtkPoints>::New()) {}
CCrownBoundaryLine::~CCrownBoundaryLine() = default;

void CCrownBoundaryLine::SetSeedPoints(const std::vector<CVector3d>& seeds, const std::vector<CVector3d>& references) {
  m_seeds = seeds;
  m_references = references;
}

vtkPoints* CCrownBoundaryLine::GetToothBoundaryPoints(int i) {
  if (i < 0 || i >= static_cast<int>(m_lines.size())) return m_empty;
  return m_lines[static_cast<std::size_t>(i)];
}

bool CCrownBoundaryLine::Update() {
  m_lines.clear();
  if (!m_jaw || m_jaw->GetNumberOfCells() == 0 || m_seeds.empty()) return false;
  const CMeshGraph g(m_jaw);
  if (g.PointCount() == 0) return false;

  // The crowns' side: the normal of the seeds' plane, turned away from the
  // scan's open border (the cut gum) or, without one, from the references.
  Eigen::Vector3d seedMean = Eigen::Vector3d::Zero(), below = Eigen::Vector3d::Zero();
  for (const auto& s : m_seeds) seedMean += s.AsEigen();
  seedMean /= static_cast<double>(m_seeds.size());
  int belowCount = 0;
  for (int c = 0; c < g.CellCount(); ++c)
    for (int k = 0; k < 3; ++k)
      if (g.Cell(c)[0] >= 0 && g.CellNeighbours(c)[k] < 0) below += g.Point(g.Cell(c)[k]), ++belowCount;
  if (belowCount == 0)
    for (const auto& r : m_references) below += r.AsEigen(), ++belowCount;
  Eigen::Vector3d away = belowCount ? (seedMean - below / belowCount) : Eigen::Vector3d(0, 1, 0);
  Eigen::Vector3d up = away.norm() > 1e-9 ? away.normalized() : Eigen::Vector3d(0, 1, 0);
  if (m_seeds.size() >= 3) {
    Eigen::Matrix3d covariance = Eigen::Matrix3d::Zero();
    for (const auto& s : m_seeds) covariance += (s.AsEigen() - seedMean) * (s.AsEigen() - seedMean).transpose();
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(covariance);
    if (solver.info() == Eigen::Success && solver.eigenvalues()[1] > 1e-6) {
      const Eigen::Vector3d normal = solver.eigenvectors().col(0);
      up = normal.dot(away) < 0 ? -normal : normal;
    }
  }
  const std::vector<double> convexity = Convexity(g, up);

  auto locator = vtkSmartPointer<vtkCellLocator>::New();
  locator->SetDataSet(m_jaw);
  locator->BuildLocator();
  auto pointLocator = vtkSmartPointer<vtkPointLocator>::New();
  pointLocator->SetDataSet(m_jaw);
  pointLocator->BuildLocator();
  auto nearestPoint = [&](const Eigen::Vector3d& p) {
    double closest[3];
    vtkIdType cell = -1;
    int sub = 0;
    double d2 = 0;
    locator->FindClosestPoint(p.data(), closest, cell, sub, d2);
    if (cell < 0 || cell >= g.CellCount() || g.Cell(static_cast<int>(cell))[0] < 0) return g.NearestPoint(p);
    const Eigen::Vector3i& t = g.Cell(static_cast<int>(cell));
    int best = t[0];
    for (int k = 1; k < 3; ++k)
      if ((g.Point(t[k]) - p).squaredNorm() < (g.Point(best) - p).squaredNorm()) best = t[k];
    return best;
  };

  // A marker flood over the concavity: the crowns from their seeds, the gum
  // from the scan's open border and the references. Lower concavity floods
  // first, so crown and gum meet on the concavity's crest, the groove bottom.
  const int n = static_cast<int>(m_seeds.size());
  constexpr int kGum = -2;
  std::vector<int> label(g.PointCount(), -1);
  std::vector<double> reach(g.PointCount(), 0.0);
  struct Entry {
    double level;
    long long order;
    int vertex, owner;
    double reach;
    bool operator>(const Entry& o) const { return level != o.level ? level > o.level : order > o.order; }
  };
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  long long order = 0;
  for (int s = 0; s < n; ++s) {
    const int v = nearestPoint(m_seeds[static_cast<std::size_t>(s)].AsEigen());
    if (v >= 0) queue.push({-1e9, order++, v, s, 0.0});
  }
  for (const auto& r : m_references) {
    // A reference on a crown's height would flood the crown as gum.
    if ((seedMean - r.AsEigen()).dot(up) < 3.0) continue;
    const int v = nearestPoint(r.AsEigen());
    if (v >= 0) queue.push({-1e9, order++, v, kGum, 0.0});
  }
  for (int c = 0; c < g.CellCount(); ++c)
    for (int k = 0; k < 3; ++k)
      if (g.Cell(c)[0] >= 0 && g.CellNeighbours(c)[k] < 0) queue.push({-1e9, order++, g.Cell(c)[k], kGum, 0.0});
  while (!queue.empty()) {
    const Entry e = queue.top();
    queue.pop();
    if (label[e.vertex] != -1) continue;
    label[e.vertex] = e.owner;
    reach[e.vertex] = e.reach;
    for (const int* j = g.NeighbourBegin(e.vertex); j != g.NeighbourEnd(e.vertex); ++j) {
      const int w = *j;
      if (label[w] != -1) continue;
      const double r = e.reach + (g.Point(w) - g.Point(e.vertex)).norm();
      // A crown never runs further from its seed than a crown is wide.
      if (e.owner >= 0 && r > kReach) continue;
      queue.push({-convexity[w], order++, w, e.owner, r});
    }
  }

  for (int s = 0; s < n; ++s) {
    auto points = vtkSmartPointer<vtkPoints>::New();
    std::vector<int> border = OuterBorder(g, label, s);
    const std::size_t m = border.size();
    if (m >= 3) {
      std::vector<Eigen::Vector3d> loop(m);
      for (std::size_t k = 0; k < m; ++k) loop[k] = g.Point(border[k]);
      // The border steps from edge to edge; smooth it along the loop, then
      // put it back on the surface.
      for (int pass = 0; pass < kLoopPasses; ++pass) {
        std::vector<Eigen::Vector3d> s2(m);
        for (std::size_t k = 0; k < m; ++k) {
          Eigen::Vector3d sum = Eigen::Vector3d::Zero();
          for (int o = -2; o <= 2; ++o) sum += loop[(k + m + o) % m];
          s2[k] = sum / 5;
        }
        loop.swap(s2);
      }
      auto cell = vtkSmartPointer<vtkGenericCell>::New();
      for (auto& p : loop) {
        double closest[3];
        vtkIdType id = -1;
        int sub = 0;
        double d2 = 0;
        locator->FindClosestPoint(p.data(), closest, cell, id, sub, d2);
        points->InsertNextPoint(closest);
      }
    }
    m_lines.push_back(points);
  }
  return true;
}
