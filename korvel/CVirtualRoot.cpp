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
#include <vtkWindowedSincPolyDataFilter.h>

#include "korvel/CellWalk.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Rings between the rim and the apex; the last one is the apex itself.
constexpr int kRings = 16;

std::uint64_t EdgeKey(vtkIdType u, vtkIdType v) {
  if (u > v) std::swap(u, v);
  return (static_cast<std::uint64_t>(u) << 32) | static_cast<std::uint32_t>(v);
}

CVector3d PointOf(vtkPoints* points, vtkIdType id) {
  double x[3];
  points->GetPoint(id, x);  // the two-argument form keeps no shared buffer
  return CVector3d(x);
}

std::vector<std::vector<vtkIdType>> Polygons(vtkPolyData* mesh) {
  std::vector<std::vector<vtkIdType>> polygons;
  ForEachCell(mesh->GetPolys(), [&](vtkIdType n, const vtkIdType* ids) { polygons.emplace_back(ids, ids + n); });
  return polygons;
}

// The crown's boundary loops, each in the order of the crown's own polygons
// (so a root joined against that order keeps the orientation).
std::vector<std::vector<vtkIdType>> RimLoops(const std::vector<std::vector<vtkIdType>>& polygons) {
  std::unordered_map<std::uint64_t, int> uses;
  for (const auto& p : polygons)
    for (std::size_t k = 0; k < p.size(); ++k) ++uses[EdgeKey(p[k], p[(k + 1) % p.size()])];
  std::unordered_map<vtkIdType, vtkIdType> next;
  std::vector<vtkIdType> starts;
  for (const auto& p : polygons)
    for (std::size_t k = 0; k < p.size(); ++k) {
      const vtkIdType u = p[k], v = p[(k + 1) % p.size()];
      if (uses[EdgeKey(u, v)] == 1 && next.emplace(u, v).second) starts.push_back(u);
    }
  std::vector<std::vector<vtkIdType>> loops;
  std::unordered_set<vtkIdType> taken;
  for (vtkIdType start : starts) {  // in polygon order, so the result does not depend on hashing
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

// Radius profile of the root along its length (t = 0 at the rim, 1 at the
// apex): linear down to s at mid length, then a quarter ellipse to the apex.
double Profile(double t, double s) {
  constexpr double knee = 0.5;
  if (t <= knee) return 1.0 + (s - 1.0) * t / knee;
  const double u = (t - knee) / (1.0 - knee);
  return s * std::sqrt(std::max(0.0, 1.0 - u * u));
}

double SignedVolume(vtkPoints* points, const std::vector<std::vector<vtkIdType>>& polygons) {
  double volume = 0.0;
  for (const auto& p : polygons) {
    const CVector3d a = PointOf(points, p[0]);
    for (std::size_t k = 1; k + 1 < p.size(); ++k) {
      const CVector3d b = PointOf(points, p[k]), c = PointOf(points, p[k + 1]);
      volume += a.DotVector(b.CrossVector(c)) / 6.0;
    }
  }
  return volume;
}

vtkSmartPointer<vtkPolyData> MeshOf(vtkPoints* points, const std::vector<std::vector<vtkIdType>>& polygons) {
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  for (const auto& p : polygons) cells->InsertNextCell(static_cast<vtkIdType>(p.size()), p.data());
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(cells);
  return mesh;
}

}  // namespace

bool CVirtualRoot::Update() {
  m_output = vtkSmartPointer<vtkPolyData>::New();
  if (!m_crown || !m_crown->GetPoints() || !m_crown->GetPolys()) return false;
  vtkPoints* crownPoints = m_crown->GetPoints();
  const vtkIdType crownCount = crownPoints->GetNumberOfPoints();
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  points->SetNumberOfPoints(crownCount);
  for (vtkIdType i = 0; i < crownCount; ++i) points->SetPoint(i, PointOf(crownPoints, i).Data());
  std::vector<std::vector<vtkIdType>> polygons = Polygons(m_crown);
  m_output = MeshOf(points, polygons);

  const CVector3d d = m_direction.UnitVector();
  if (d.Length() == 0.0) return false;
  const auto loops = RimLoops(polygons);
  if (loops.empty()) return false;

  // The rim: the loop nearest the boundary line's first point, else the longest.
  std::size_t chosen = 0;
  if (m_boundary && m_boundary->GetNumberOfPoints() > 0) {
    const CVector3d target = PointOf(m_boundary, 0);
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t l = 0; l < loops.size(); ++l)
      for (vtkIdType id : loops[l]) {
        const double dist = (PointOf(points, id) - target).Length();
        if (dist < best) best = dist, chosen = l;
      }
  } else {
    for (std::size_t l = 1; l < loops.size(); ++l)
      if (loops[l].size() > loops[chosen].size()) chosen = l;
  }
  const std::vector<vtkIdType>& rim = loops[chosen];
  const std::size_t n = rim.size();

  // A frame across the direction: a along the reference axis, b across it.
  CVector3d a = m_axis - d * m_axis.DotVector(d);
  if (a.Length() < 1e-9 * std::max(1.0, m_axis.Length())) {
    a = std::abs(d[0]) < 0.9 ? CVector3d(1, 0, 0) : CVector3d(0, 1, 0);
    a = a - d * a.DotVector(d);
  }
  a.Unit();
  const CVector3d b = d.CrossVector(a);

  CVector3d centre;
  for (vtkIdType id : rim) centre += PointOf(points, id);
  centre /= static_cast<double>(n);
  // The crown's height above the rim sets the root's length.
  double height = 0.0;
  for (vtkIdType i = 0; i < crownCount; ++i) height = std::max(height, (centre - PointOf(points, i)).DotVector(d));
  if (height <= 0.0)
    for (vtkIdType id : rim) height = std::max(height, (PointOf(points, id) - centre).Length());
  const double length = std::max(0.0, m_rootLength) * height;
  if (length <= 0.0) return false;

  // The rim seen along the direction: across (u, v) and depth of each point.
  std::vector<double> u(n), v(n), depth(n);
  double lowest = -std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < n; ++i) {
    const CVector3d r = PointOf(points, rim[i]) - centre;
    u[i] = r.DotVector(a);
    v[i] = r.DotVector(b);
    depth[i] = r.DotVector(d);
    lowest = std::max(lowest, depth[i]);
  }
  // The rings' angles: the rim's own polar angles where they wind once
  // around the centre strictly in one sense (a star-shaped rim, followed
  // exactly); where a jagged rim steps back, the step is made a small forward
  // one and the whole spread again over one turn, so every ring stays simple.
  std::vector<double> step(n);
  double winding = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    double s = std::atan2(v[j], u[j]) - std::atan2(v[i], u[i]);
    while (s > kPi) s -= 2 * kPi;
    while (s < -kPi) s += 2 * kPi;
    step[i] = s;
    winding += s;
  }
  const double sense = winding >= 0 ? 1.0 : -1.0;
  const bool winds = std::abs(std::abs(winding) - 2 * kPi) < 1e-6;
  const double minimum = 2 * kPi / n * 0.05;
  double total = 0.0;
  std::vector<double> along(n + 1, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    // A rim that does not wind around its centre at all gets even steps.
    const double s = winds ? std::max(step[i] * sense, minimum) : 2 * kPi / n;
    along[i + 1] = along[i] + s;
  }
  total = along[n];
  double halfU = 0.0, halfV = 0.0;
  for (std::size_t i = 0; i < n; ++i) halfU = std::max(halfU, std::abs(u[i])), halfV = std::max(halfV, std::abs(v[i]));
  halfU = std::max(halfU, 1e-6);
  halfV = std::max(halfV, 1e-6);
  auto ellipseRadius = [&](double th) {
    const double c = std::cos(th) / halfU, s = std::sin(th) / halfV;
    return 1.0 / std::sqrt(c * c + s * s);
  };
  std::vector<double> ringAngle(n);
  const double start = std::atan2(v[0], u[0]);
  for (std::size_t i = 0; i < n; ++i) {
    ringAngle[i] = start + sense * along[i] * (2 * kPi / total);
  }

  // The outline the rings start from: the rim seen along the direction,
  // relaxed so that the zigzag of a jagged rim does not fold over itself.
  std::vector<double> su = u, sv = v;
  for (int pass = 0; pass < 30; ++pass) {
    std::vector<double> nu(n), nv(n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t p = (i + n - 1) % n, q = (i + 1) % n;
      nu[i] = 0.5 * su[i] + 0.25 * (su[p] + su[q]);
      nv[i] = 0.5 * sv[i] + 0.25 * (sv[p] + sv[q]);
    }
    su.swap(nu);
    sv.swap(nv);
  }

  // The rings: the first below the rim's lowest point, each a blend from the
  // rim's outline to its ellipse, narrowed by the profile, down to the apex.
  const double top = std::min(lowest, length * 0.5);
  std::vector<std::vector<vtkIdType>> ring(kRings);
  ring[0] = rim;
  for (int k = 1; k < kRings; ++k) {
    const double t = static_cast<double>(k) / kRings;
    const double z = top + (length - top) * t;
    const double w = std::min(1.0, (k - 1) / (0.35 * kRings));
    const double sa = Profile(t, std::max(0.05, m_scaleAlongAxis));
    const double sb = Profile(t, std::max(0.05, m_scaleAcrossAxis));
    for (std::size_t i = 0; i < n; ++i) {
      const double e = ellipseRadius(ringAngle[i]);
      const double x = (1.0 - w) * su[i] + w * e * std::cos(ringAngle[i]);
      const double y = (1.0 - w) * sv[i] + w * e * std::sin(ringAngle[i]);
      const CVector3d p = centre + d * z + a * (sa * x) + b * (sb * y);
      ring[k].push_back(points->InsertNextPoint(p.Data()));
    }
  }
  const vtkIdType apex = points->InsertNextPoint((centre + d * length).Data());

  // Against the rim's order, so that every shared edge runs both ways once.
  std::vector<std::vector<vtkIdType>> rootPolygons;
  for (int k = 0; k + 1 < kRings; ++k)
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = (i + 1) % n;
      rootPolygons.push_back({ring[k][j], ring[k][i], ring[k + 1][i]});
      rootPolygons.push_back({ring[k][j], ring[k + 1][i], ring[k + 1][j]});
    }
  for (std::size_t i = 0; i < n; ++i)
    rootPolygons.push_back({ring[kRings - 1][(i + 1) % n], ring[kRings - 1][i], apex});

  if (m_smooth) {
    // The root below its first ring, open there: boundary smoothing off keeps
    // that ring, and so the skirt up to the rim and the crown, where it is.
    const std::vector<std::vector<vtkIdType>> below(rootPolygons.begin() + 2 * n, rootPolygons.end());
    auto smoother = vtkSmartPointer<vtkWindowedSincPolyDataFilter>::New();
    smoother->SetInputData(MeshOf(points, below));
    smoother->SetNumberOfIterations(15);
    smoother->BoundarySmoothingOff();
    smoother->FeatureEdgeSmoothingOff();
    smoother->SetFeatureAngle(120);
    smoother->SetPassBand(0.1);
    smoother->NonManifoldSmoothingOn();
    smoother->NormalizeCoordinatesOn();
    smoother->Update();
    vtkPoints* smoothed = smoother->GetOutput()->GetPoints();
    if (smoothed && smoothed->GetNumberOfPoints() == points->GetNumberOfPoints())
      for (vtkIdType i = crownCount; i < points->GetNumberOfPoints(); ++i)
        points->SetPoint(i, PointOf(smoothed, i).Data());
  }

  polygons.insert(polygons.end(), rootPolygons.begin(), rootPolygons.end());
  if (SignedVolume(points, polygons) < 0.0)
    for (auto& p : polygons) std::reverse(p.begin(), p.end());
  m_output = MeshOf(points, polygons);
  return true;
}
