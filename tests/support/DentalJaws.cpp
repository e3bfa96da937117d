#include "tests/support/DentalJaws.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include <vtkCellArray.h>
#include <vtkCellLocator.h>
#include <vtkGenericCell.h>
#include <vtkNew.h>
#include <vtkPoints.h>

#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"

namespace molvra::test {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRootRings = 6;

// Key-point types, as the workbench numbers them.
enum { kMesio = 1, kDistant, kLip, kTongue, kMesioLip, kMesioTongue, kDistantLip, kDistantTongue };

double Bump(double u, double v, double cu, double cv, double s2 = 0.09) {
  return std::exp(-((u - cu) * (u - cu) + (v - cv) * (v - cv)) / s2);
}

// The highest point of the relief where `inside` holds: on a coarse grid,
// then on a fine one round the best coarse point.
void HighestPoint(const CrownForm& form, const std::function<bool(double, double)>& inside, double& bestU,
                  double& bestV) {
  double best = -1;
  const auto search = [&](double u0, double u1, double v0, double v1, double step) {
    for (double u = u0; u <= u1; u += step)
      for (double v = v0; v <= v1; v += step) {
        if (!inside(u, v)) continue;
        const double h = CrownRelief(form, u, v);
        if (h > best) best = h, bestU = u, bestV = v;
      }
  };
  search(-1, 1, -1, 1, 0.02);
  const double u = bestU, v = bestV;
  search(u - 0.03, u + 0.03, v - 0.03, v + 0.03, 0.002);
}

struct MeshBuilder {
  vtkSmartPointer<vtkPoints> points = vtkSmartPointer<vtkPoints>::New();
  vtkSmartPointer<vtkCellArray> polys = vtkSmartPointer<vtkCellArray>::New();
  MeshBuilder() { points->SetDataTypeToDouble(); }
  vtkIdType Add(const CVector3d& p) { return points->InsertNextPoint(p.Data()); }
  void Tri(vtkIdType a, vtkIdType b, vtkIdType c) {
    const vtkIdType t[3] = {a, b, c};
    polys->InsertNextCell(3, t);
  }
  // Two rings of equal size, the first nearer the biting end, both counter-
  // clockwise seen from it.
  void Band(const std::vector<vtkIdType>& upper, const std::vector<vtkIdType>& lower) {
    const std::size_t n = upper.size();
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t k = (j + 1) % n;
      Tri(upper[j], lower[j], lower[k]);
      Tri(upper[j], lower[k], upper[k]);
    }
  }
  vtkSmartPointer<vtkPolyData> Mesh() const {
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    mesh->SetPoints(points);
    mesh->SetPolys(polys);
    return mesh;
  }
};

// The arch of one jaw in the x-z plane: a circle round the front teeth and
// straight lines behind, z(x) for x of either sign.
struct ArchCurve {
  double front = 0, radius = 20, turn = 1.2;  // turn: where the circle gives way, radians from the midline
  double Z(double x) const {
    const double ax = std::fabs(x), reach = radius * std::sin(turn);
    if (ax <= reach) return front - radius + std::sqrt(radius * radius - ax * ax);
    return front - radius + radius * std::cos(turn) - (ax - reach) * std::tan(turn);
  }
  // The point at chord `length` from `from`, walking toward the side's sign of x.
  std::array<double, 2> Next(const std::array<double, 2>& from, double length, double side) const {
    double lo = from[0], hi = from[0] + side * length;
    for (int i = 0; i < 60; ++i) {
      const double mid = 0.5 * (lo + hi);
      const double d = std::hypot(mid - from[0], Z(mid) - from[1]);
      (d < length ? lo : hi) = mid;
    }
    return {hi, Z(hi)};
  }
};

ArchCurve CurveOf(int arch) {
  ArchCurve c;
  if (arch == 0) {
    c.front = 30.0, c.radius = 21.0, c.turn = 70.0 * kPi / 180.0;
  } else {
    c.front = 27.2, c.radius = 18.0, c.turn = 72.0 * kPi / 180.0;
  }
  return c;
}

int PositionOf(int fdi) { return fdi % 10; }
bool UpperTooth(int fdi) { return fdi / 10 == 1 || fdi / 10 == 2; }

// Rotation of v about the unit axis k by the angle.
CVector3d Turn(const CVector3d& v, const CVector3d& k, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return v * c + k.CrossVector(v) * s + k * (k.DotVector(v) * (1 - c));
}

struct Placement {
  CVector3d origin, mesial, facial, occlusal;
  CVector3d Map(const CVector3d& p) const { return origin + mesial * p[0] + facial * p[1] + occlusal * p[2]; }
  CVector3d Back(const CVector3d& p) const {
    const CVector3d d = p - origin;
    return CVector3d(d.DotVector(mesial), d.DotVector(facial), d.DotVector(occlusal));
  }
};

// The mesh in the jaw. The crowns of one side of the mouth are the mirror
// images of the other side's: their placement turns their triangles round
// so that the faces still look outward.
vtkSmartPointer<vtkPolyData> Placed(vtkPolyData* mesh, const Placement& at) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i)
    points->InsertNextPoint(at.Map(CVector3d(mesh->GetPoint(i))).Data());
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(mesh);
  out->SetPoints(points);
  if (at.mesial.CrossVector(at.facial).DotVector(at.occlusal) < 0 && mesh->GetNumberOfPolys() > 0) {
    auto polys = vtkSmartPointer<vtkCellArray>::New();
    vtkIdType n;
    const vtkIdType* ids;
    for (mesh->GetPolys()->InitTraversal(); mesh->GetPolys()->GetNextCell(n, ids);) {
      std::vector<vtkIdType> reversed(ids, ids + n);
      std::reverse(reversed.begin(), reversed.end());
      polys->InsertNextCell(n, reversed.data());
    }
    out->SetPolys(polys);
  }
  return out;
}

// The mild crowding of the sample: (FDI, turn about the long axis in
// degrees, move toward the lips in mm, move toward the biting end in mm).
struct Crowding {
  int fdi;
  double turn, facial, extrusion;
};
const Crowding kCrowding[] = {
    {12, 14.0, -0.9, 0.0}, {11, -5.0, 0.3, 0.0}, {21, 4.0, 0.0, 0.0},    {22, -9.0, 0.6, 0.0},
    {13, 6.0, 0.3, 0.5},   {24, 8.0, 0.0, 0.0},  {42, -11.0, -0.8, 0.0}, {41, 12.0, 0.5, 0.0},
    {31, -9.0, -0.4, 0.0}, {32, 6.0, 0.3, 0.0},  {33, 10.0, 0.0, 0.0},   {35, -7.0, 0.0, 0.0},
};

// Where each crown's biting end stands (y), and its crown's tilt toward the
// lips (degrees), by jaw and position: the lower incisors reach above the
// occlusal plane behind the upper ones, whose edges reach below it; the
// upper buccal cusps overlap the lower ones.
double TipHeight(int arch, int position) {
  static const double upper[8] = {-1.4, -1.2, -0.9, -0.7, -0.7, -0.7, -0.6, -0.5};
  static const double lower[8] = {1.2, 1.1, 0.9, 0.2, 0.1, 0.0, 0.0, 0.0};
  return (arch == 0 ? upper : lower)[position - 1];
}
double Inclination(int arch, int position) {
  static const double upper[8] = {17, 13, 7, 4, 3, 0, -2, -4};
  static const double lower[8] = {9, 7, 5, 0, -3, -6, -8, -10};
  return (arch == 0 ? upper : lower)[position - 1];
}

}  // namespace

ToothSize MeanToothSize(int fdi) {
  // Published mean crown widths and depths of permanent teeth (mm), central
  // incisor to third molar.
  static const double upperWidth[8] = {8.7, 6.8, 7.8, 7.0, 6.7, 10.4, 9.6, 8.6};
  static const double lowerWidth[8] = {5.4, 5.9, 6.8, 7.0, 7.1, 11.1, 10.5, 10.0};
  static const double upperDepth[8] = {7.0, 6.2, 8.0, 9.0, 9.0, 11.0, 11.0, 10.5};
  static const double lowerDepth[8] = {6.0, 6.2, 7.5, 7.6, 8.0, 10.4, 10.0, 9.8};
  const int position = PositionOf(fdi);
  if (position < 1 || position > 8) return {};
  const bool upper = UpperTooth(fdi);
  return {(upper ? upperWidth : lowerWidth)[position - 1], (upper ? upperDepth : lowerDepth)[position - 1]};
}

CrownForm CrownFormOf(int fdi) {
  const int position = PositionOf(fdi);
  const bool upper = UpperTooth(fdi);
  const ToothSize size = MeanToothSize(fdi);
  CrownForm f;
  f.fdi = fdi;
  f.a = size.width / 2;
  if (position <= 3) {
    // The front teeth are widest facio-lingually near the neck and thin
    // toward the edge or cusp.
    f.bulge = 1.0;
    f.b = size.depth / 2 * (position == 3 ? 0.55 : 0.32);
    f.neckA = position == 3 ? 0.72 : 0.7;
    f.neckB = size.depth / 2 * 0.88 / f.b;
    f.rimHeight = position == 1 ? (upper ? 7.6 : 6.4) : position == 2 ? (upper ? 6.6 : 6.8) : 6.8;
    f.relief = position == 3 ? 1.25 : 0.8;
    f.rootLength = position == 3 ? 16.0 : 13.0;
  } else {
    f.b = size.depth / 2 * 0.95;
    f.neckA = position <= 5 ? 0.72 : 0.8;
    f.neckB = 0.85;
    f.rimHeight = position <= 5 ? 5.4 : 4.6;
    f.relief = 1.0;
    f.rootLength = position <= 5 ? 14.0 : 12.0;
  }
  return f;
}

double CrownRelief(const CrownForm& form, double u, double v) {
  const double r2 = u * u + v * v;
  if (r2 >= 1.0) return 0.0;
  const int position = PositionOf(form.fdi);
  const double s = form.relief;
  if (position <= 2) return s * 2.0 * std::max(0.0, 1.0 - v * v / (1.0 - u * u));
  if (position == 3) return s * 2.0 * (1.0 - std::sqrt(r2));
  if (position <= 5)
    return s * (1.0 - r2) *
           (0.4 + 2.2 * Bump(u, v, 0, 0.5) + 1.5 * Bump(u, v, 0, -0.5) - 0.15 * Bump(u, v, 0, 0, 0.05));
  const bool fifth = !UpperTooth(form.fdi) && position == 6;
  // Fissures along and across the crown between the cusps.
  const double fissures = 0.15 * std::exp(-v * v / 0.04) * (1 - u * u) + 0.12 * std::exp(-u * u / 0.04) * (1 - v * v);
  return s * (1.0 - r2) *
         (0.4 + 2.0 * Bump(u, v, 0.45, 0.45) + 1.8 * Bump(u, v, -0.45, 0.45) + 2.2 * Bump(u, v, 0.45, -0.45) +
          1.6 * Bump(u, v, -0.45, -0.45) - 0.3 * Bump(u, v, 0, 0) - fissures +
          (fifth ? 1.2 * Bump(u, v, -0.78, 0.1, 0.03) : 0.0));
}

Crown MakeCrown(const CrownForm& form, int ringCount, int segmentCount, int kWallRings) {
  const int rings = std::max(4, ringCount), segments = std::max(8, segmentCount / 4 * 4);
  const int position = PositionOf(form.fdi);
  const bool front = position <= 3;
  MeshBuilder crown;
  auto rim = [&](double u, double v, double z) { return CVector3d(form.a * u, form.b * v, z); };
  const vtkIdType centre = crown.Add(rim(0, 0, form.rimHeight + CrownRelief(form, 0, 0)));
  std::vector<std::vector<vtkIdType>> rows;
  for (int k = 1; k <= rings; ++k) {
    const double r = static_cast<double>(k) / rings;
    std::vector<vtkIdType> row;
    for (int j = 0; j < segments; ++j) {
      const double t = 2 * kPi * j / segments, u = r * std::cos(t), v = r * std::sin(t);
      row.push_back(crown.Add(rim(u, v, form.rimHeight + (k == rings ? 0.0 : CrownRelief(form, u, v)))));
    }
    rows.push_back(row);
  }
  // The walls from the rim down to the gum line: mesio-distally the crown
  // narrows to its neck; the front teeth are widest facio-lingually a third
  // of the way up and thin toward the rim.
  std::vector<CVector3d> neck;
  for (int l = 1; l <= kWallRings; ++l) {
    const double t = 1.0 - static_cast<double>(l) / kWallRings;  // 1 at the rim, 0 at the gum line
    const double sa = form.neckA + (1 - form.neckA) * std::sin(t * kPi / 2);
    double sb = form.neckB + (1 - form.neckB) * std::sin(t * kPi / 2);
    if (front) {
      const double widest = form.neckB * 1.08;
      sb = t < 0.3 ? form.neckB + (widest - form.neckB) * std::sin(t / 0.3 * kPi / 2)
                   : 1.0 + (widest - 1.0) * std::pow((1.0 - t) / 0.7, 0.8);
    }
    std::vector<vtkIdType> row;
    for (int j = 0; j < segments; ++j) {
      const double angle = 2 * kPi * j / segments;
      const CVector3d p = rim(sa * std::cos(angle), sb * std::sin(angle), form.rimHeight * t);
      row.push_back(crown.Add(p));
      if (l == kWallRings) neck.push_back(p);
    }
    rows.push_back(row);
  }
  for (int j = 0; j < segments; ++j) crown.Tri(centre, rows[0][j], rows[0][(j + 1) % segments]);
  for (std::size_t k = 0; k + 1 < rows.size(); ++k) crown.Band(rows[k], rows[k + 1]);

  Crown out;
  out.mesh = crown.Mesh();

  // The solid: the same crown, the root narrowing from the gum line to its apex.
  MeshBuilder solid;
  solid.points->DeepCopy(crown.points);
  solid.polys->DeepCopy(crown.polys);
  std::vector<vtkIdType> upper = rows.back();
  for (int k = 1; k < kRootRings; ++k) {
    const double t = static_cast<double>(k) / kRootRings;
    const double f = std::sqrt(1.0 - t) * 0.9 + 0.1 * (1.0 - t);
    std::vector<vtkIdType> ring;
    for (const CVector3d& g : neck) ring.push_back(solid.Add(CVector3d(g[0] * f, g[1] * f, -form.rootLength * t)));
    solid.Band(upper, ring);
    upper = ring;
  }
  const vtkIdType apex = solid.Add(CVector3d(0, 0, -form.rootLength));
  for (std::size_t j = 0; j < upper.size(); ++j) solid.Tri(upper[j], apex, upper[(j + 1) % upper.size()]);
  out.solid = solid.Mesh();

  auto linePoints = vtkSmartPointer<vtkPoints>::New();
  linePoints->SetDataTypeToDouble();
  auto line = vtkSmartPointer<vtkCellArray>::New();
  line->InsertNextCell(static_cast<vtkIdType>(neck.size()) + 1);
  for (std::size_t j = 0; j <= neck.size(); ++j)
    line->InsertCellPoint(linePoints->InsertNextPoint(neck[j % neck.size()].Data()));
  out.gumLine = vtkSmartPointer<vtkPolyData>::New();
  out.gumLine->SetPoints(linePoints);
  out.gumLine->SetLines(line);

  out.tip = rim(0, 0, form.rimHeight + CrownRelief(form, 0, 0));
  if (position <= 2) {
    out.keyPoints[kMesio] = rim(1, 0, form.rimHeight + CrownRelief(form, 0, 0));
    out.keyPoints[kDistant] = rim(-1, 0, form.rimHeight + CrownRelief(form, 0, 0));
  } else {
    out.keyPoints[kMesio] = rim(1, 0, form.rimHeight);
    out.keyPoints[kDistant] = rim(-1, 0, form.rimHeight);
  }
  const auto cusp = [&](int type, const std::function<bool(double, double)>& inside) {
    double u = 0, v = 0;
    HighestPoint(form, inside, u, v);
    out.keyPoints[type] = rim(u, v, form.rimHeight + CrownRelief(form, u, v));
  };
  if (position == 4 || position == 5) {
    cusp(kLip, [](double, double v) { return v > 0; });
    cusp(kTongue, [](double, double v) { return v < 0; });
  } else if (position >= 6) {
    cusp(kMesioLip, [](double u, double v) { return u > 0 && v > 0; });
    cusp(kMesioTongue, [](double u, double v) { return u > 0 && v < 0; });
    cusp(kDistantLip, [](double u, double v) { return u < 0 && v > 0; });
    cusp(kDistantTongue, [](double u, double v) { return u < 0 && v < 0; });
  }
  return out;
}

const DentalTooth* DentalJaw::Tooth(int fdi) const {
  for (const DentalTooth& t : teeth)
    if (t.fdi == fdi) return &t;
  return nullptr;
}

namespace {

// A ray through an edge of two facets must not slip between them: the scan
// would get a slit there.
constexpr double kHitTolerance = 1e-6;

// The first point where the segment from `from` to `to` meets the mesh.
bool FirstHit(vtkCellLocator* locator, const CVector3d& from, const CVector3d& to, CVector3d& hit) {
  double a[3] = {from[0], from[1], from[2]}, b[3] = {to[0], to[1], to[2]}, x[3], pc[3], t = 0;
  int sub = 0;
  vtkIdType cell = -1;
  vtkNew<vtkGenericCell> generic;
  if (!locator->IntersectWithLine(a, b, kHitTolerance, t, x, pc, sub, cell, generic)) return false;
  hit = CVector3d(x);
  return true;
}

// Places the jaw's teeth: contacts chained along the arch, each crown tilted
// toward the lips, its biting end at its height, then the crowding.
std::vector<DentalTooth> PlaceTeeth(const DentalJawOptions& o) {
  const ArchCurve curve = CurveOf(o.arch);
  const int positions = o.thirdMolars ? 8 : 7;
  const CVector3d up(0, 1, 0);
  const CVector3d occlusal = o.arch == 0 ? up * -1.0 : up;
  std::vector<DentalTooth> teeth;
  for (double side : {-1.0, 1.0}) {
    // The patient's right (-x): quadrant 1 above, 4 below.
    const int quadrant = o.arch == 0 ? (side < 0 ? 1 : 2) : (side < 0 ? 4 : 3);
    std::array<double, 2> contact{0.0, curve.front};
    for (int position = 1; position <= positions; ++position) {
      const int fdi = quadrant * 10 + position;
      const CrownForm form = CrownFormOf(fdi);
      const std::array<double, 2> next = curve.Next(contact, 2 * form.a, side);
      if (std::find(o.missing.begin(), o.missing.end(), fdi) != o.missing.end()) {
        contact = next;
        continue;
      }
      DentalTooth tooth;
      tooth.fdi = fdi;
      tooth.id = FDIToToothID(fdi);
      tooth.form = form;
      tooth.width = 2 * form.a;
      Placement at;
      at.mesial = CVector3d(contact[0] - next[0], 0, contact[1] - next[1]).UnitVector();
      CVector3d facial = up.CrossVector(at.mesial) * side;
      if (facial.DotVector(CVector3d(0.5 * (contact[0] + next[0]), 0, 0.5 * (contact[1] + next[1]) - 10)) < 0)
        facial = facial * -1.0;
      at.facial = facial.UnitVector();
      at.occlusal = occlusal;
      // The crown tilts toward the lips about its mesial axis.
      const double tilt = o.levelRims ? 0.0 : Inclination(o.arch, position) * kPi / 180.0;
      const CVector3d axis = at.facial.CrossVector(at.occlusal).UnitVector();
      at.occlusal = Turn(at.occlusal, axis, -tilt);
      at.facial = Turn(at.facial, axis, -tilt);
      at.origin = CVector3d(0.5 * (contact[0] + next[0]), 0, 0.5 * (contact[1] + next[1]));
      if (o.crowded)
        for (const Crowding& c : kCrowding)
          if (c.fdi == fdi) {
            const double angle = c.turn * kPi / 180.0;
            at.mesial = Turn(at.mesial, at.occlusal, angle);
            at.facial = Turn(at.facial, at.occlusal, angle);
            at.origin = at.origin + at.facial * c.facial + at.occlusal * c.extrusion;
          }
      tooth.origin = at.origin, tooth.mesial = at.mesial, tooth.facial = at.facial, tooth.occlusal = at.occlusal;
      teeth.push_back(tooth);
      contact = next;
    }
  }
  // Along the arch from the patient's right to the left.
  std::sort(teeth.begin(), teeth.end(), [](const DentalTooth& a, const DentalTooth& b) {
    const bool ar = a.fdi / 10 == 1 || a.fdi / 10 == 4, br = b.fdi / 10 == 1 || b.fdi / 10 == 4;
    if (ar != br) return ar;
    return ar ? a.fdi % 10 > b.fdi % 10 : a.fdi % 10 < b.fdi % 10;
  });
  return teeth;
}

// The crowns' meshes and truth in the jaw, each crown's biting end at its height.
void BuildTeeth(const DentalJawOptions& o, std::vector<DentalTooth>& teeth) {
  for (DentalTooth& tooth : teeth) {
    const Crown crown = MakeCrown(tooth.form, o.rings, o.segments);
    Placement at{tooth.origin, tooth.mesial, tooth.facial, tooth.occlusal};
    // The crown's reach toward the other jaw, set to its height.
    const CVector3d vertical(0, o.arch == 0 ? -1 : 1, 0);
    double reach = -1e9;
    for (vtkIdType i = 0; i < crown.mesh->GetNumberOfPoints(); ++i)
      reach = std::max(reach, at.Map(CVector3d(crown.mesh->GetPoint(i))).DotVector(vertical));
    double target = TipHeight(o.arch, PositionOf(tooth.fdi)) * vertical[1];
    if (o.levelRims) reach = at.origin.DotVector(vertical) + tooth.form.rimHeight, target = -2.0;
    double extrusion = 0;
    if (o.crowded)
      for (const Crowding& c : kCrowding)
        if (c.fdi == tooth.fdi) extrusion = c.extrusion;
    at.origin = at.origin + vertical * (target + extrusion - reach);
    tooth.origin = at.origin;
    tooth.crown = Placed(crown.mesh, at);
    tooth.solid = Placed(crown.solid, at);
    tooth.gumLine = Placed(crown.gumLine, at);
    for (const auto& [type, p] : crown.keyPoints) tooth.keyPoints[type] = at.Map(p);
    tooth.tip = at.Map(crown.tip);
    tooth.rootApex = at.Map(CVector3d(0, 0, -tooth.form.rootLength));
    // The facial axis point in the middle of the facial surface, and one
    // higher up, found on the crown.
    auto locator = vtkSmartPointer<vtkCellLocator>::New();
    locator->SetDataSet(tooth.crown);
    locator->BuildLocator();
    const double height = tooth.form.rimHeight + CrownRelief(tooth.form, 0, 0);
    for (auto [fraction, point] : {std::pair<double, CVector3d*>{0.45, &tooth.faPoint}, {0.7, &tooth.faUpPoint}}) {
      const CVector3d inside = at.Map(CVector3d(0, 0, height * fraction));
      if (!FirstHit(locator, inside + tooth.facial * 20.0, inside, *point))
        *point = inside + tooth.facial * tooth.form.b;
    }
    // The seed: the biting surface straight above the crown's middle.
    const CVector3d middle = at.Map(CVector3d(0, 0, tooth.form.rimHeight * 0.5));
    if (!FirstHit(locator, middle + tooth.occlusal * 20.0, middle, tooth.seed)) tooth.seed = tooth.tip;
  }
}

// The scan of one jaw: a grid over the arch (s along it, phi round each
// cross-section from the buccal base over the crowns to the lingual base),
// each point the outermost of the gum and the crowns seen from a point deep
// in the ridge, so the crowns meet the gum in a crease: their cutting line.
class ScanBuilder {
 public:
  ScanBuilder(const DentalJawOptions& o, std::vector<DentalTooth>& teeth) : m_o(o), m_teeth(teeth) {
    m_occlusal = CVector3d(0, o.arch == 0 ? -1 : 1, 0);
    BuildCurve();
    for (DentalTooth& t : m_teeth) {
      // The scan samples each crown finer than its facets, so that the crown
      // is as smooth on the scan as a real one.
      const Placement at{t.origin, t.mesial, t.facial, t.occlusal};
      auto locator = vtkSmartPointer<vtkCellLocator>::New();
      locator->SetDataSet(Placed(MakeCrown(t.form, 96, 384, 48).solid, at));
      locator->BuildLocator();
      m_locators.push_back(locator);
      m_toothS.push_back(ArcOf(t.origin));
      // The seed on the surface the scan samples.
      const CVector3d middle = t.origin + t.occlusal * (t.form.rimHeight * 0.5);
      FirstHit(locator, middle + t.occlusal * 20.0, middle, t.seed);
    }
    for (std::size_t k = 0; k + 1 < m_teeth.size(); ++k) {
      const DentalTooth &a = m_teeth[k], &b = m_teeth[k + 1];
      if (a.fdi / 10 != b.fdi / 10 && PositionOf(a.fdi) != 1) continue;
      const double gap = std::fabs(m_toothS[k + 1] - m_toothS[k]) - 0.5 * (a.width + b.width);
      if (gap > 2.0) continue;  // a missing tooth between
      const double s = 0.5 * (m_toothS[k] + m_toothS[k + 1]);
      const bool front = PositionOf(a.fdi) <= 3 && PositionOf(b.fdi) <= 3;
      m_papillae.push_back({s, front ? 3.0 : 2.0});
    }
  }

  void Build(DentalJaw& jaw);

 private:
  struct Papilla {
    double s, height;
  };
  struct Section {
    CVector3d centre, normal, base;  // base: the point rays start from
    double width, top;               // the gum's half width and height above the base
  };

  void BuildCurve() {
    const ArchCurve curve = CurveOf(m_o.arch);
    double reach = 0;
    for (const DentalTooth& t : m_teeth) reach = std::max(reach, std::fabs(t.origin[0]) + t.width);
    m_end = reach + 2.0;
    const int n = 4000;
    double length = 0;
    for (int i = 0; i <= n; ++i) {
      const double x = -m_end + 2 * m_end * i / n;
      const CVector3d p(x, 0, curve.Z(x));
      if (i > 0) length += (p - m_curve.back()).Length();
      m_curve.push_back(p);
      m_arc.push_back(length);
    }
    m_length = length;
  }
  double ArcOf(const CVector3d& p) const {
    double best = 1e18, s = 0;
    for (std::size_t i = 0; i < m_curve.size(); ++i) {
      const double d = std::pow(m_curve[i][0] - p[0], 2) + std::pow(m_curve[i][2] - p[2], 2);
      if (d < best) best = d, s = m_arc[i];
    }
    return s;
  }
  // The point and outward normal of the arch at arc length s (clamped).
  void CurveAt(double s, CVector3d& p, CVector3d& normal) const {
    s = std::clamp(s, 0.0, m_length);
    const std::size_t i = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::lower_bound(m_arc.begin(), m_arc.end(), s) - m_arc.begin()), 1, m_arc.size() - 1);
    const double f = (s - m_arc[i - 1]) / std::max(1e-12, m_arc[i] - m_arc[i - 1]);
    p = m_curve[i - 1] * (1 - f) + m_curve[i] * f;
    const CVector3d tangent = (m_curve[i] - m_curve[i - 1]).UnitVector();
    normal = CVector3d(tangent[2], 0, -tangent[0]);
    if (normal.DotVector(CVector3d(p[0], 0, p[2] - 10)) < 0) normal = normal * -1.0;
  }
  // Tooth values along the arch, by the nearest teeth's arc lengths.
  double Along(double s, const std::function<double(const DentalTooth&)>& value) const {
    double weight = 0, sum = 0;
    for (std::size_t k = 0; k < m_teeth.size(); ++k) {
      const double d = (s - m_toothS[k]) / (0.5 * m_teeth[k].width + 1.0);
      const double w = std::exp(-d * d) + 1e-9;
      weight += w, sum += w * value(m_teeth[k]);
    }
    return sum / weight;
  }
  Section SectionAt(double s) const;
  // The outermost point of the section's ray at angle phi and what it lies on.
  CVector3d Point(const Section& section, double s, double phi, int& label) const;

  const DentalJawOptions& m_o;
  std::vector<DentalTooth>& m_teeth;
  std::vector<vtkSmartPointer<vtkCellLocator>> m_locators;
  std::vector<double> m_toothS;
  std::vector<Papilla> m_papillae;
  std::vector<CVector3d> m_curve;
  std::vector<double> m_arc;
  double m_length = 0, m_end = 0;
  CVector3d m_occlusal;
};

constexpr double kBaseDepth = 6.0;   // the rays' start below the gum line
constexpr double kAboveNeck = 0.35;  // the gum over the neck in the middle of a crown's face
constexpr double kGumMargin = 2.4;   // the ridge's half width beyond the neck
constexpr double kShape = 2.4;       // superellipse exponent of the ridge
constexpr double kPhiStart = -40.0 * kPi / 180.0, kPhiEnd = 220.0 * kPi / 180.0;
constexpr double kEndLength = 0.8;  // behind the last molars the gum falls away

ScanBuilder::Section ScanBuilder::SectionAt(double s) const {
  Section section;
  CurveAt(s, section.centre, section.normal);
  const double neckHeight = Along(s, [&](const DentalTooth& t) { return t.origin.DotVector(m_occlusal); });
  const double neckDepth = Along(s, [](const DentalTooth& t) { return t.form.b * t.form.neckB; });
  section.centre = section.centre + m_occlusal * (neckHeight - section.centre.DotVector(m_occlusal));
  section.width = neckDepth + kGumMargin;
  // The ridge's height above the base so that it meets each crown's face
  // just above the neck, raised into a papilla between neighbours.
  const double at = std::pow(1.0 - std::pow(neckDepth / section.width, kShape), 1.0 / kShape);
  section.top = (kBaseDepth + kAboveNeck) / at;
  for (const Papilla& p : m_papillae) section.top += p.height * std::exp(-std::pow((s - p.s) / 1.1, 2));
  section.base = section.centre - m_occlusal * kBaseDepth;
  // Behind the last teeth the ridge sinks and narrows.
  const double first = *std::min_element(m_toothS.begin(), m_toothS.end()) - 0.5 * m_teeth.front().width;
  const double last = *std::max_element(m_toothS.begin(), m_toothS.end()) + 0.5 * m_teeth.back().width;
  const double beyond = std::max({0.0, first - s, s - last}) / kEndLength;
  if (beyond > 0) {
    const double f = std::min(1.0, beyond);
    section.top *= 1.0 - 0.55 * f * f;
    section.width *= 1.0 - 0.35 * f * f;
    section.base = section.base - m_occlusal * (2.0 * f);
  }
  return section;
}

CVector3d ScanBuilder::Point(const Section& section, double s, double phi, int& label) const {
  const CVector3d dir = section.normal * std::cos(phi) + m_occlusal * std::sin(phi);
  const double c = std::fabs(std::cos(phi)), sn = std::fabs(std::sin(phi));
  const double height = std::sin(phi) >= 0 ? section.top : 7.0;
  double r = std::pow(std::pow(c / section.width, kShape) + std::pow(sn / height, kShape), -1.0 / kShape);
  label = 0;
  for (std::size_t k = 0; k < m_teeth.size(); ++k) {
    if (std::fabs(s - m_toothS[k]) > 0.5 * m_teeth[k].width + 3.0) continue;
    CVector3d hit;
    if (!FirstHit(m_locators[k], section.base + dir * 40.0, section.base, hit)) continue;
    const double d = (hit - section.base).Length();
    if (d > r) r = d, label = m_teeth[k].id;
  }
  return section.base + dir * r;
}

void ScanBuilder::Build(DentalJaw& jaw) {
  const int columns = 181;
  const double first = *std::min_element(m_toothS.begin(), m_toothS.end()) - 0.5 * m_teeth.front().width - kEndLength;
  const double last = *std::max_element(m_toothS.begin(), m_toothS.end()) + 0.5 * m_teeth.back().width + kEndLength;
  const int rows = std::max(8, m_o.scanTriangles / (2 * (columns - 1)) + 1);
  std::vector<CVector3d> points(static_cast<std::size_t>(rows) * columns);
  std::vector<int> labels(points.size());
  std::vector<double> sOf(rows);
  for (int i = 0; i < rows; ++i) {
    const double s = first + (last - first) * i / (rows - 1);
    sOf[i] = s;
    const Section section = SectionAt(s);
    // The columns lie evenly along the section's outline rather than by
    // angle, so that the triangles on the crowns' walls are as wide as
    // those on the gum, as a scanner's are.
    constexpr int kFine = 4;
    std::vector<double> length(static_cast<std::size_t>(kFine * (columns - 1) + 1), 0.0);
    CVector3d before;
    for (std::size_t k = 0; k < length.size(); ++k) {
      int unused = 0;
      const double phi = kPhiStart + (kPhiEnd - kPhiStart) * k / (length.size() - 1);
      const CVector3d p = Point(section, s, phi, unused);
      if (k > 0) length[k] = length[k - 1] + (p - before).Length();
      before = p;
    }
    std::size_t k = 0;
    for (int j = 0; j < columns; ++j) {
      const double at = length.back() * j / (columns - 1);
      while (k + 2 < length.size() && length[k + 1] < at) ++k;
      const double f = std::clamp((at - length[k]) / std::max(1e-12, length[k + 1] - length[k]), 0.0, 1.0);
      const double phi = kPhiStart + (kPhiEnd - kPhiStart) * (k + f) / (length.size() - 1);
      points[static_cast<std::size_t>(i) * columns + j] = Point(section, s, phi, labels[i * columns + j]);
    }
  }
  // The defects: holes of a few cells in the lingual gum.
  std::vector<char> dropped(static_cast<std::size_t>(rows - 1) * (columns - 1), 0);
  if (m_o.scanDefects)
    for (double at : {0.3, 0.55, 0.78}) {
      const int i0 = static_cast<int>(at * (rows - 1)), j0 = static_cast<int>(0.83 * (columns - 1));
      for (int di = 0; di < 2; ++di)
        for (int dj = 0; dj < 2; ++dj) dropped[static_cast<std::size_t>(i0 + di) * (columns - 1) + j0 + dj] = 1;
    }
  auto pts = vtkSmartPointer<vtkPoints>::New();
  for (const CVector3d& p : points) pts->InsertNextPoint(p.Data());
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  // Which way round faces outward: the lower jaw's grid winds so; the upper
  // jaw's mirror image the other way.
  const bool flip = m_o.arch == 0;
  auto cellLabel = [&](int a, int b, int c) {
    if (labels[a] == labels[b] || labels[a] == labels[c]) return labels[a];
    return labels[b] == labels[c] ? labels[b] : labels[a];
  };
  for (int i = 0; i + 1 < rows; ++i)
    for (int j = 0; j + 1 < columns; ++j) {
      if (dropped[static_cast<std::size_t>(i) * (columns - 1) + j]) continue;
      const int a = i * columns + j, b = a + 1, d = a + columns, e = d + 1;
      const int tris[2][3] = {{a, e, b}, {a, d, e}};
      for (const auto& t : tris) {
        vtkIdType cell[3] = {t[0], t[1], t[2]};
        if (flip) std::swap(cell[1], cell[2]);
        polys->InsertNextCell(3, cell);
        jaw.cellLabels.push_back(cellLabel(t[0], t[1], t[2]));
      }
    }
  // A loose fragment, 0.8 mm off the lingual gum beside the first molar of
  // the patient's left (inside the arch, where it widens no bound).
  if (m_o.scanDefects) {
    const double s = first + 0.8 * (last - first);
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 4; ++j) {
        int unused = 0;
        const double si = s + 0.3 * i, phi = kPi - 0.15 - 0.04 * j;
        const Section section = SectionAt(si);
        const CVector3d p = Point(section, si, phi, unused) - section.normal * 0.8;
        pts->InsertNextPoint(p.Data());
      }
    const vtkIdType base = pts->GetNumberOfPoints() - 20;
    for (int i = 0; i + 1 < 5; ++i)
      for (int j = 0; j + 1 < 4; ++j) {
        const vtkIdType a = base + i * 4 + j, b = a + 1, d = a + 4, e = d + 1;
        vtkIdType t1[3] = {a, e, b}, t2[3] = {a, d, e};
        if (flip) std::swap(t1[1], t1[2]), std::swap(t2[1], t2[2]);
        polys->InsertNextCell(3, t1);
        polys->InsertNextCell(3, t2);
        jaw.cellLabels.push_back(0);
        jaw.cellLabels.push_back(0);
      }
  }
  jaw.scan = vtkSmartPointer<vtkPolyData>::New();
  jaw.scan->SetPoints(pts);
  jaw.scan->SetPolys(polys);

  if (!m_o.borders) return;
  // The true cutting line: round each crown's seed in the grid's terms, the
  // last place along each direction that still lies on the crown.
  for (std::size_t k = 0; k < m_teeth.size(); ++k) {
    DentalTooth& t = m_teeth[k];
    const double s0 = m_toothS[k], phi0 = kPi / 2;
    auto on = [&](double s, double phi) {
      int label = 0;
      Point(SectionAt(s), s, phi, label);
      return label == t.id;
    };
    for (int a = 0; a < 360; ++a) {
      const double angle = 2 * kPi * a / 360;
      const double ds = std::cos(angle), dphi = std::sin(angle) / 10.0;  // about 10 mm a radian
      double lo = 0, hi = 0.25;
      while (on(s0 + ds * hi, phi0 + dphi * hi) && hi < 16) lo = hi, hi += 0.25;
      for (int it = 0; it < 14; ++it) {
        const double mid = 0.5 * (lo + hi);
        (on(s0 + ds * mid, phi0 + dphi * mid) ? lo : hi) = mid;
      }
      int label = 0;
      t.border.push_back(Point(SectionAt(s0 + ds * lo), s0 + ds * lo, phi0 + dphi * lo, label));
    }
  }
}

}  // namespace

DentalJaw MakeDentalJaw(const DentalJawOptions& options) {
  DentalJaw jaw;
  jaw.arch = options.arch;
  jaw.teeth = PlaceTeeth(options);
  BuildTeeth(options, jaw.teeth);
  if (options.scanTriangles > 0) ScanBuilder(options, jaw.teeth).Build(jaw);
  return jaw;
}

Dentition MakeDentition(int scanTriangles, bool crowded, bool scanDefects) {
  Dentition d;
  for (int arch : {0, 1}) {
    DentalJawOptions o;
    o.arch = arch;
    o.scanTriangles = scanTriangles;
    o.crowded = crowded;
    o.scanDefects = scanDefects;
    d.jaw[arch] = MakeDentalJaw(o);
  }
  return d;
}

DentitionMeasures MeasureDentition(const Dentition& d) {
  DentitionMeasures m;
  for (int arch : {0, 1})
    for (const DentalTooth& t : d.jaw[arch].teeth) {
      const int position = PositionOf(t.fdi);
      const double w = (t.keyPoints.at(kMesio) - t.keyPoints.at(kDistant)).Length();
      double& front = arch == 0 ? m.upperFront : m.lowerFront;
      double& twelve = arch == 0 ? m.upperTwelve : m.lowerTwelve;
      if (position <= 3) front += w;
      if (position <= 6) twelve += w;
    }
  const DentalTooth* upper = d.jaw[0].Tooth(11);
  const DentalTooth* lower = d.jaw[1].Tooth(41);
  if (upper && lower) {
    m.overbite = lower->tip[1] - upper->tip[1];
    // The lower crown's labial face at the height of the upper edge.
    double face = -1e9;
    for (vtkIdType i = 0; i < lower->crown->GetNumberOfPoints(); ++i) {
      const CVector3d p(lower->crown->GetPoint(i));
      if (std::fabs(p[1] - upper->tip[1]) < 0.3 && std::fabs(p[0] - upper->tip[0]) < 2.0) face = std::max(face, p[2]);
    }
    m.overjet = upper->tip[2] - face;
  }
  return m;
}

CVector3d UpperFrontPoint(const DentalJaw& upper) {
  CVector3d sum(0, 0, 0);
  for (int fdi : {11, 21})
    if (const DentalTooth* t = upper.Tooth(fdi)) sum = sum + t->origin + t->mesial * t->form.a + t->occlusal * t->form.rimHeight;
  return sum * 0.5;
}

CVector3d ToScannerFrame(const CVector3d& p) { return CVector3d(-p[0], p[2], p[1]); }

Dentition MakeDemoScans() {
  Dentition d = MakeDentition(200000);
  for (DentalJaw& jaw : d.jaw) {
    vtkPoints* points = jaw.scan->GetPoints();
    for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i)
      points->SetPoint(i, ToScannerFrame(CVector3d(points->GetPoint(i))).Data());
    // The turn mirrors nothing, so the cells keep their order and winding.
    for (DentalTooth& t : jaw.teeth) {
      t.seed = ToScannerFrame(t.seed);
      for (CVector3d& p : t.border) p = ToScannerFrame(p);
    }
  }
  return d;
}

void BuildDentalCase(MolvraData& data, const std::string& folder, const std::string& caseId, const Dentition& d,
                     const std::vector<ToothID>& teeth) {
  data.SetWorkPath(folder.back() == '/' ? folder : folder + "/");
  data.SetCaseId(caseId);
  data.LoadData();  // an empty folder: a new case without jaws
  MouthObject* mouth = data.GetMouthObject();
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    const DentalJaw& jaw = d.jaw[arch == kUpperArch ? 0 : 1];
    ArchObject* archObject = mouth->GetArchObject(arch);
    if (jaw.scan) {
      archObject->SetArchPolyData(jaw.scan);
      archObject->SetArchExist(true);
    }
    for (const DentalTooth& t : jaw.teeth) {
      if (!teeth.empty() && std::find(teeth.begin(), teeth.end(), t.id) == teeth.end()) continue;
      ToothObject* tooth = mouth->CreateToothObject(t.id);
      tooth->SetToothPolyData(t.solid);
      tooth->SetCrownPolyData(t.crown);
      tooth->SetBoundaryLine(t.gumLine);
      const int quadrant = t.fdi / 10;
      const CVector3d axis1 = quadrant == 1 || quadrant == 3 ? t.mesial : t.mesial * -1.0;
      CoordinateSystem* frame = tooth->GetCoordinateSystem();
      frame->SetFrame(t.origin, axis1, t.facial, t.occlusal);
      frame->SetEdgePoint(t.tip);
      frame->SetRootPoint(t.rootApex);
      frame->UpdateTransform();
      tooth->SetToothType(0);
      ToothFeatureObject* feature = tooth->GetToothFeatureObject();
      feature->SetIsToothLongAxisExist(true);
      feature->SetFAPoint(t.faPoint);
      feature->SetToothFACCDirection((t.faUpPoint - t.faPoint).UnitVector());
      feature->SetToothEdgeDirection(axis1);
      feature->SetToothEdgeMiddlePoint(t.tip);
      const CVector3d ends[2] = {t.tip - axis1, t.tip + axis1};
      feature->SetEdgeLineTwoEndPoints(ends);
      const CVector3d points[3] = {t.faPoint, t.faUpPoint, t.tip};
      feature->SetPoint(points);
      feature->SetFeaturePolyData(t.gumLine);
    }
  }
}

}  // namespace molvra::test
