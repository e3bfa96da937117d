#include "tests/support/FusedJaw.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include <Eigen/Core>
#include <vtkCellArray.h>
#include <vtkCellLocator.h>
#include <vtkGenericCell.h>
#include <vtkPoints.h>

#include "tests/support/SyntheticScans.h"

namespace molvra::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kGrooveDepth = 0.6;  // below the gum next to the crown
constexpr double kGrooveWidth = 0.6;  // mm, the groove's half width on the gum side
constexpr double kBand = 9.0;         // gum band half width round the arch line
constexpr double kGap = 0.5;          // between neighbouring crowns, plain jaws
constexpr double kArchCurve = 0.028;  // z = kFront - c x^2
constexpr double kFront = 30.0;

enum Kind { kIncisor, kCanine, kPremolar, kMolar };

struct Tooth {
  int id = 0;
  Kind kind = kIncisor;
  double width = 0, depth = 0, height = 0;
  Eigen::Vector2d centre, tangent, normal;  // in the x-z plane; normal toward the outside
  double a = 0, b = 0;                      // footprint half axes
  double tilt = 0;                          // shift of the crown top along the tangent, mm
};

// Mesio-distal widths by position from the midline (1 central .. 8 third molar).
double Width(bool upper, int position) {
  static const double up[8] = {8.5, 6.5, 7.5, 7.0, 7.0, 10.0, 9.0, 8.5};
  static const double low[8] = {5.0, 5.5, 6.5, 7.0, 7.0, 11.0, 10.5, 10.0};
  return (upper ? up : low)[position - 1];
}

Kind KindAt(int position) {
  if (position <= 2) return kIncisor;
  if (position == 3) return kCanine;
  if (position <= 5) return kPremolar;
  return kMolar;
}

// The arch line z = kFront - c x^2, by arc length from the midline.
struct Arch {
  std::vector<double> xs, lengths;
  Arch() {
    double length = 0;
    for (int i = 0; i <= 6000; ++i) {
      const double x = i * 0.01;
      if (i > 0) {
        const double dz = kArchCurve * (x * x - (x - 0.01) * (x - 0.01));
        length += std::sqrt(0.0001 + dz * dz);
      }
      xs.push_back(x);
      lengths.push_back(length);
    }
  }
  double XAt(double s) const {
    const double a = std::fabs(s);
    const auto it = std::lower_bound(lengths.begin(), lengths.end(), a);
    const double x = xs[std::min<std::size_t>(it - lengths.begin(), xs.size() - 1)];
    return s < 0 ? -x : x;
  }
  static Eigen::Vector2d Point(double x) { return {x, kFront - kArchCurve * x * x}; }
  static Eigen::Vector2d Tangent(double x) { return Eigen::Vector2d(1, -2 * kArchCurve * x).normalized(); }
};

double Gauss(double x, double y, double cx, double cy, double s) {
  return std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (s * s));
}

// Crown shape over its footprint (u, v normalised to [-1, 1]), 0 at the rim.
double Shape(Kind kind, double u, double v) {
  const double r2 = u * u + v * v;
  if (r2 >= 1) return 0;
  const double envelope = std::pow(1 - r2, 1.5);
  switch (kind) {
    case kIncisor:
      return std::min(envelope, 0.7) / 0.7;  // flat incisal edge
    case kCanine:
      return envelope * (0.8 + 0.25 * Gauss(u, v, 0, 0, 0.35));
    case kPremolar:
      return envelope * (0.75 + 0.2 * Gauss(u, v, 0, 0.45, 0.3) + 0.15 * Gauss(u, v, 0, -0.45, 0.3));
    case kMolar: {
      double cusps = 0;
      for (double cu : {-0.45, 0.45})
        for (double cv : {-0.45, 0.45}) cusps += 0.15 * Gauss(u, v, cu, cv, 0.3);
      return envelope * (0.8 + cusps - 0.08 * Gauss(u, v, 0, 0, 0.3));
    }
  }
  return 0;
}

class Field {
 public:
  explicit Field(const std::vector<Tooth>& teeth) : m_teeth(teeth) {}

  // Distance to the arch line in the plane, by its closest x.
  static double ArchDistance(const Eigen::Vector2d& p) {
    double best = std::numeric_limits<double>::max(), x = p.x();
    for (int it = 0; it < 2; ++it) {
      const double lo = x - (it == 0 ? 40 : 1), hi = x + (it == 0 ? 40 : 1), step = it == 0 ? 0.5 : 0.01;
      double bestX = x;
      for (double t = lo; t <= hi; t += step) {
        const double d = (Arch::Point(t) - p).squaredNorm();
        if (d < best) best = d, bestX = t;
      }
      x = bestX;
    }
    return std::sqrt(best);
  }

  double Footprint(const Tooth& t, const Eigen::Vector2d& p, double& u, double& v) const {
    const Eigen::Vector2d d = p - t.centre;
    u = d.dot(t.tangent) / t.a;
    v = d.dot(t.normal) / t.b;
    return std::sqrt(u * u + v * v);
  }

  // Crown height of tooth i at p (lowest at the rim, -inf outside).
  double Crown(const Tooth& t, const Eigen::Vector2d& p) const {
    double u, v;
    const double r = Footprint(t, p, u, v);
    if (r >= 1) return -std::numeric_limits<double>::infinity();
    if (t.tilt != 0) u -= t.tilt / t.a * (1 - r * r);
    return -kGrooveDepth + (t.height + kGrooveDepth) * Shape(t.kind, u, v);
  }

  // Height above the gum level and the label at p.
  double Height(const Eigen::Vector2d& p, int* label) const {
    double best = -std::numeric_limits<double>::infinity();
    int id = 0;
    double groove = 0;
    for (const Tooth& t : m_teeth) {
      const double c = Crown(t, p);
      if (c > best) best = c, id = t.id;
      double u, v;
      const double r = Footprint(t, p, u, v);
      const double outside = std::max(0.0, (r - 1) * std::min(t.a, t.b));
      groove = std::min(groove, -kGrooveDepth * std::exp(-outside * outside / (kGrooveWidth * kGrooveWidth)));
    }
    if (label) *label = id;
    return id ? best : groove;
  }

  // The surface's y at p: the gum falls away from the arch line.
  double Surface(const Eigen::Vector2d& p, int* label, double distance) const {
    const double gum = -1.5 * (distance / kBand) * (distance / kBand);
    return gum + Height(p, label);
  }

 private:
  const std::vector<Tooth>& m_teeth;
};

std::vector<Tooth> PlaceTeeth(const FusedJawOptions& o, const Arch& arch) {
  const bool upper = o.arch == 0;
  const int positions = o.thirdMolars ? 8 : 7;
  std::vector<Tooth> teeth;
  for (int side = -1; side <= 1; side += 2) {
    double s = 0;
    for (int k = 1; k <= positions; ++k) {
      // Upper: 8..1 toward -x, 9..16 toward +x; lower: 25..32 and 24..17.
      const int id = upper ? (side < 0 ? 9 - k : 8 + k) : (side < 0 ? 24 + k : 25 - k);
      Tooth t;
      t.id = id;
      t.kind = KindAt(k);
      t.width = Width(upper, k);
      const double gap = o.tightContacts ? 0.0 : kGap;
      const double centre = s + (k == 1 ? gap / 2 : gap) + t.width / 2;
      s = centre + t.width / 2;
      const double x = arch.XAt(side * centre);
      t.centre = Arch::Point(x);
      t.tangent = Arch::Tangent(x) * side;
      t.normal = Eigen::Vector2d(-t.tangent.y(), t.tangent.x()) * side;  // toward the outside of the U
      t.depth = t.kind == kMolar ? 10.0 : t.kind == kPremolar ? 8.0 : t.kind == kCanine ? 7.5 : 6.5;
      t.height = t.kind == kMolar ? 5.0 : t.kind == kPremolar ? 5.5 : t.kind == kCanine ? 6.0 : 5.5;
      // Tight crowns reach a little past each other; the contact is where they meet.
      t.a = t.width / 2 + (o.tightContacts ? 0.35 : 0.0);
      t.b = t.depth / 2;
      if (id == o.tiltedTooth) t.tilt = t.height * std::tan(15.0 * kPi / 180.0);
      if (id != o.missingTooth) teeth.push_back(t);
    }
  }
  std::sort(teeth.begin(), teeth.end(), [](const Tooth& a, const Tooth& b) { return a.centre.x() < b.centre.x(); });
  return teeth;
}

}  // namespace

FusedJaw MakeFusedJaw(const FusedJawOptions& o) {
  const Arch arch;
  const std::vector<Tooth> teeth = PlaceTeeth(o, arch);
  const Field field(teeth);
  const double ySign = o.arch == 0 ? -1.0 : 1.0;

  // Extent of the band.
  double xMax = 0;
  for (const Tooth& t : teeth) xMax = std::max(xMax, std::fabs(t.centre.x()) + t.a + 2);
  const double zMin = kFront - kArchCurve * xMax * xMax - kBand, zMax = kFront + kBand;
  const double xMin = -xMax - kBand, xEnd = xMax + kBand;
  // Grid spacing for the wanted count: the band is about 2 kBand wide.
  double length = 0;
  for (double x = -xMax; x < xMax; x += 0.1) length += (Arch::Point(x + 0.1) - Arch::Point(x)).norm();
  const double area = length * 2 * kBand;
  const double h = std::sqrt(2 * area / std::max(1000, o.triangles));
  const int nx = static_cast<int>((xEnd - xMin) / h) + 1, nz = static_cast<int>((zMax - zMin) / h) + 1;

  std::mt19937 random(o.seed);
  std::uniform_real_distribution<double> jitter(-o.jitter, o.jitter);
  std::vector<vtkIdType> ids(static_cast<std::size_t>(nx) * nz, -1);
  std::vector<double> distance(ids.size());
  std::vector<Eigen::Vector3d> grid(ids.size());
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      const Eigen::Vector2d p(xMin + i * h, zMin + j * h);
      const std::size_t k = static_cast<std::size_t>(j) * nx + i;
      distance[k] = std::fabs(p.x()) > xMax ? kBand * 2 : Field::ArchDistance(p);
      if (distance[k] <= kBand) grid[k] = Eigen::Vector3d(p.x(), ySign * field.Surface(p, nullptr, distance[k]), p.y());
    }

  FusedJaw jaw;
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  auto id = [&](std::size_t k) {
    if (ids[k] < 0) {
      Eigen::Vector3d q = grid[k];
      if (o.jitter > 0) q += Eigen::Vector3d(jitter(random), jitter(random), jitter(random));
      ids[k] = points->InsertNextPoint(q.data());
    }
    return ids[k];
  };
  auto inside = [&](std::size_t k) { return distance[k] <= kBand; };
  for (int j = 0; j + 1 < nz; ++j)
    for (int i = 0; i + 1 < nx; ++i) {
      const std::size_t k00 = static_cast<std::size_t>(j) * nx + i, k10 = k00 + 1, k01 = k00 + nx, k11 = k01 + 1;
      if (!inside(k00) || !inside(k10) || !inside(k01) || !inside(k11)) continue;
      const std::size_t tri[2][3] = {{k00, k11, k10}, {k00, k01, k11}};
      for (const auto& t : tri) {
        // Lower crowns face +y; the upper jaw is mirrored, so its order flips.
        vtkIdType cell[3] = {id(t[0]), id(t[1]), id(t[2])};
        if (ySign < 0) std::swap(cell[1], cell[2]);
        polys->InsertNextCell(3, cell);
        const Eigen::Vector2d c((grid[t[0]].x() + grid[t[1]].x() + grid[t[2]].x()) / 3,
                                (grid[t[0]].z() + grid[t[1]].z() + grid[t[2]].z()) / 3);
        int label = 0;
        field.Height(c, &label);
        jaw.cellLabels.push_back(label);
      }
    }
  jaw.mesh = vtkSmartPointer<vtkPolyData>::New();
  jaw.mesh->SetPoints(points);
  jaw.mesh->SetPolys(polys);

  // The border as the mesh carries it: the mesh point over the true border in
  // the occlusal view. Where two steep crowns meet in a crease the triangles
  // bridge it a few tenths of a millimetre above the crease itself.
  auto locator = vtkSmartPointer<vtkCellLocator>::New();
  locator->SetDataSet(jaw.mesh);
  locator->BuildLocator();
  auto cell = vtkSmartPointer<vtkGenericCell>::New();
  auto onMesh = [&](const CVector3d& p) {
    double a[3] = {p[0], p[1] - 5, p[2]}, b[3] = {p[0], p[1] + 5, p[2]}, x[3], pc[3], t = 0;
    int sub = 0;
    vtkIdType found = -1;
    if (!locator->IntersectWithLine(a, b, 0.0, t, x, pc, sub, found, cell)) return p;
    return CVector3d(x);
  };
  auto surfacePoint = [&](const Eigen::Vector2d& p) {
    const double d = Field::ArchDistance(p);
    return CVector3d(p.x(), ySign * field.Surface(p, nullptr, d), p.y());
  };
  for (const Tooth& t : teeth) {
    FusedJawTooth out;
    out.id = t.id;
    out.width = t.width;
    out.seed = surfacePoint(t.centre);
    out.centre = CVector3d(
        t.centre.x(), ySign * (field.Surface(t.centre, nullptr, 0) - field.Height(t.centre, nullptr) - kGrooveDepth),
        t.centre.y());
    for (int a = 0; a < 720; ++a) {
      const double angle = 2 * kPi * a / 720;
      const Eigen::Vector2d dir = t.tangent * std::cos(angle) + t.normal * std::sin(angle);
      auto own = [&](double s) {
        int label = 0;
        field.Height(t.centre + dir * s, &label);
        return label == t.id;
      };
      double lo = 0, hi = 0.05;
      while (own(hi) && hi < 20) lo = hi, hi += 0.05;
      for (int it = 0; it < 30; ++it) {
        const double mid = (lo + hi) / 2;
        (own(mid) ? lo : hi) = mid;
      }
      out.border.push_back(onMesh(surfacePoint(t.centre + dir * lo)));
    }
    jaw.teeth.push_back(out);
  }

  // Six references on the gum, 13 below the seed plane, as the seed block places them.
  const int n = static_cast<int>(jaw.teeth.size()), mid = n / 2;
  const CVector3d down(0, -ySign, 0);
  const CVector3d first = jaw.teeth[0].seed, middle = jaw.teeth[mid].seed, last = jaw.teeth[n - 1].seed;
  for (const CVector3d& base : {first, middle, last}) {
    const CVector3d o2 = base + down * 13;
    const CVector3d side = CVector3d(base[0], 0, base[2] - 10).UnitVector();
    jaw.references.push_back(o2 + side * 8);
    jaw.references.push_back(o2 - side * 8);
  }
  return jaw;
}

double DistanceToLoop(const CVector3d& p, const std::vector<CVector3d>& loop) {
  double best = std::numeric_limits<double>::max();
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const Eigen::Vector3d a = loop[i].AsEigen(), b = loop[(i + 1) % loop.size()].AsEigen();
    const Eigen::Vector3d ab = b - a;
    const double t = ab.squaredNorm() > 0 ? std::clamp((p.AsEigen() - a).dot(ab) / ab.squaredNorm(), 0.0, 1.0) : 0.0;
    best = std::min(best, (a + ab * t - p.AsEigen()).norm());
  }
  return best;
}

void WriteFusedJawScans(const std::string& folder, bool upper, bool lower, int triangles) {
  for (int arch : {0, 1}) {
    if (!(arch == 0 ? upper : lower)) continue;
    FusedJawOptions options;
    options.arch = arch;
    options.triangles = triangles;
    vtkSmartPointer<vtkPolyData> mesh = MakeFusedJaw(options).mesh;
    if (arch == 0)
      for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
        double p[3];
        mesh->GetPoint(i, p);
        mesh->GetPoints()->SetPoint(i, p[0], p[1] + 12.0, p[2]);
      }
    WriteStl(mesh, folder + (arch == 0 ? "/s0.stl" : "/x0.stl"));
  }
}

}  // namespace molvra::test
