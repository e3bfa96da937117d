/*
 * Builds raw jaw scans from closed formulas, so that the right answer at a point can be computed
 * instead of measured. Height, Crown and BumpHeight give the surface over arch coordinates (theta,
 * d); TrimJawPoint turns these into a 3D point and Param goes back. MakeTrimJaw samples that
 * surface on a grid and labels its triangles, while TrimLineMargin and TrimLinePoints describe the
 * gum line from the same constants, so mesh, labels and line move together. MakeHoledSpherePatch
 * stands apart from the jaw.
 */
#include "tests/support/SyntheticRepairScans.h"

#include <algorithm>
#include <cmath>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkIntArray.h>
#include <vtkPoints.h>

namespace molvra::test {

namespace {

constexpr double kArchRadius = 25.0;
constexpr double kBandHalfWidth = 14.0;
constexpr double kLineOffset = 7.0;
constexpr int kTeeth = 14;
constexpr double kFirstToothAngle = 0.25;
// Teeth are (pi - 0.5) / 14 = 0.189 rad apart, 4.72 along the arch line, so crowns 4.4 wide leave
// a gap of about 0.3 and do not overlap.
constexpr double kCrownArcHalfWidth = 2.2;
constexpr double kCrownDepthHalfWidth = 3.5;
constexpr double kPi = 3.14159265358979323846;

double Smoothstep(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

double ToothAngle(int k) { return kFirstToothAngle + (k + 0.5) * (kPi - 2 * kFirstToothAngle) / kTeeth; }

// Crown height above the plateau at (theta, d), 0 off the crowns.
double Crown(double theta, double d) {
  double best = 0;
  for (int k = 0; k < kTeeth; ++k) {
    const double a = kArchRadius * (theta - ToothAngle(k)) / kCrownArcHalfWidth, b = d / kCrownDepthHalfWidth;
    const double c = 1 - a * a - b * b;
    if (c > 0) best = std::max(best, 4 * std::sqrt(c));
  }
  return best;
}

// Off the crowns the height is 3 up to |d| = 5 and -3 from |d| = 9 on; at the gum line, |d| = 7,
// the step is half done and the height is 0.
double Height(double theta, double d) { return 3 - 6 * Smoothstep((std::abs(d) - 5) / 4) + Crown(theta, d); }

// The bump sits on the top of the 8th crown, a little towards the cheek.
constexpr int kBumpTooth = 7;
constexpr double kBumpD = 1.0;
double BumpHeight(double x, double z, double bx, double bz) {
  const double r2 = ((x - bx) * (x - bx) + (z - bz) * (z - bz)) / (kBumpRadius * kBumpRadius);
  return r2 < 1 ? std::sqrt(1 - r2) : 0.0;
}

void Param(const double p[3], double& theta, double& d) {
  theta = std::atan2(p[2], p[0]);
  d = std::sqrt(p[0] * p[0] + p[2] * p[2]) - kArchRadius;
}

}  // namespace

CVector3d TrimJawPoint(const TrimJaw& jaw, double theta, double d) {
  const double s = jaw.arch == 1 ? 1.0 : -1.0;
  const double x = (kArchRadius + d) * std::cos(theta), z = (kArchRadius + d) * std::sin(theta);
  double h = Height(theta, d);
  // A zero centre means no bump; a real one lies 26 from the y axis and cannot be zero.
  if (jaw.bumpCentre.Length() > 0) h += BumpHeight(x, z, jaw.bumpCentre[0], jaw.bumpCentre[2]);
  return CVector3d(x, s * h, z);
}

TrimJaw MakeTrimJaw(int arch, int triangles, bool bump) {
  TrimJaw jaw;
  jaw.arch = arch;
  // Grid of (nt x nd) squares, two triangles each, about 0.45 x 0.47 mm.
  const int nd = std::max(8, static_cast<int>(std::lround(std::sqrt(triangles / 2.0 / 3.0))));
  const int nt = std::max(8, triangles / (2 * nd));
  if (bump) {
    const double t = ToothAngle(kBumpTooth);
    // BumpHeight reads only x and z, so y can wait until the points are made. It is then set from
    // the finished surface: 3 + 3.83 + 1 = 7.83, negative for the upper jaw.
    jaw.bumpCentre = CVector3d((kArchRadius + kBumpD) * std::cos(t), 0, (kArchRadius + kBumpD) * std::sin(t));
  }
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  for (int i = 0; i <= nt; ++i)
    for (int j = 0; j <= nd; ++j) {
      const double theta = kPi * i / nt, d = -kBandHalfWidth + 2 * kBandHalfWidth * j / nd;
      points->InsertNextPoint(TrimJawPoint(jaw, theta, d).Data());
    }
  if (bump) jaw.bumpCentre = TrimJawPoint(jaw, ToothAngle(kBumpTooth), kBumpD);
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  auto truth = vtkSmartPointer<vtkIntArray>::New();
  truth->SetName("truth");
  auto onBump = vtkSmartPointer<vtkIntArray>::New();
  onBump->SetName("bump");
  const auto id = [nd](int i, int j) { return static_cast<vtkIdType>(i * (nd + 1) + j); };
  const auto add = [&](vtkIdType a, vtkIdType b, vtkIdType c) {
    // Normals towards the crowns: +y for the lower jaw, -y for the upper.
    const vtkIdType tri[3] = {a, arch == 1 ? b : c, arch == 1 ? c : b};
    polys->InsertNextCell(3, tri);
    double p[3] = {0, 0, 0};
    for (vtkIdType v : tri)
      for (int k = 0; k < 3; ++k) p[k] += points->GetPoint(v)[k] / 3;
    double theta, d;
    Param(p, theta, d);
    // The crown test goes first because crowns lie inside the gum line too, where the margin alone
    // would label them 1.
    truth->InsertNextValue(Crown(theta, d) > 0 ? 2 : TrimLineMargin(p) > 0 ? 1 : 0);
    onBump->InsertNextValue(bump && BumpHeight(p[0], p[2], jaw.bumpCentre[0], jaw.bumpCentre[2]) > 0 ? 1 : 0);
  };
  for (int i = 0; i < nt; ++i)
    for (int j = 0; j < nd; ++j) {
      add(id(i, j), id(i, j + 1), id(i + 1, j + 1));
      add(id(i, j), id(i + 1, j + 1), id(i + 1, j));
    }
  jaw.mesh = vtkSmartPointer<vtkPolyData>::New();
  jaw.mesh->SetPoints(points);
  jaw.mesh->SetPolys(polys);
  jaw.mesh->GetCellData()->AddArray(truth);
  if (bump) jaw.mesh->GetCellData()->AddArray(onBump);
  // For the default grid this is 1.5 * 39 * pi / 180 = 1.02, against 0.83 for the longest flat
  // diagonal; the rest is room for sloping edges.
  jaw.spacing = std::max((kArchRadius + kBandHalfWidth) * kPi / nt, 2 * kBandHalfWidth / nd) * 1.5;
  return jaw;
}

double TrimLineMargin(const double point[3]) {
  double theta, d;
  Param(point, theta, d);
  const double radius = kArchRadius + d;
  // The smallest margin decides: at the arch's middle, d = 0 gives 7 and d = 9 gives -2. Height is
  // ignored, so one test serves both jaws.
  return std::min(
      {kLineOffset - std::abs(d), radius * (theta - kTrimLineAngle), radius * (kPi - kTrimLineAngle - theta)});
}

std::vector<CVector3d> TrimLinePoints(const TrimJaw& jaw, int n) {
  // The loop as a path in (theta, d): facial side (d = +7) from the front to
  // one end, across, the lingual side (d = -7) to the other end, across, back.
  const double t0 = kTrimLineAngle, t1 = kPi - kTrimLineAngle, mid = kPi / 2;
  const double facial = (kArchRadius + kLineOffset) * (t1 - t0), lingual = (kArchRadius - kLineOffset) * (t1 - t0);
  const double across = 2 * kLineOffset, total = facial + lingual + 2 * across;
  std::vector<CVector3d> out;
  for (int k = 0; k < n; ++k) {
    // s is the length walked in plan, shifted by half the facial side so that k = 0 falls on theta
    // = pi / 2. The branches below subtract each finished leg, so s counts from the start of the
    // leg it ends up in.
    double s = std::fmod(total * k / n + (kArchRadius + kLineOffset) * (t1 - mid), total);
    double theta, d;
    if (s < facial) {
      theta = t1 - s / (kArchRadius + kLineOffset), d = kLineOffset;
    } else if ((s -= facial) < across) {
      theta = t0, d = kLineOffset - s;
    } else if ((s -= across) < lingual) {
      theta = t0 + s / (kArchRadius - kLineOffset), d = -kLineOffset;
    } else {
      s -= lingual;
      theta = t1, d = -kLineOffset + s;
    }
    out.push_back(TrimJawPoint(jaw, theta, d));
  }
  return out;
}

vtkSmartPointer<vtkPolyData> MakeHoledSpherePatch() {
  constexpr int kRing = 20, kRings = 11;
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  for (int r = 0; r < kRings; ++r) {
    const double phi = (20.0 + 5.0 * r) * kPi / 180;
    for (int k = 0; k < kRing; ++k) {
      // Every second ring turned half a step, so the triangles are even.
      const double lon = 2 * kPi * (k + 0.5 * (r % 2)) / kRing;
      points->InsertNextPoint(kHoledSphereRadius * std::sin(phi) * std::cos(lon),
                              kHoledSphereRadius * std::sin(phi) * std::sin(lon), kHoledSphereRadius * std::cos(phi));
    }
  }
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  const auto id = [](int r, int k) { return static_cast<vtkIdType>(r * kRing + (k + kRing) % kRing); };
  for (int r = 0; r + 1 < kRings; ++r)
    for (int k = 0; k < kRing; ++k) {
      // Outward normals; the shifted ring sits half a step ahead.
      const int s = r % 2;
      // Ring 0 is not turned, so its point 0 joins points 39 and 20 of the next ring, then 20 and
      // its own neighbour 1. id wraps k, which makes -1 the ring's last point and closes the seam.
      const vtkIdType a[3] = {id(r, k), id(r + 1, k - 1 + s), id(r + 1, k + s)};
      const vtkIdType b[3] = {id(r, k), id(r + 1, k + s), id(r, k + 1)};
      polys->InsertNextCell(3, a);
      polys->InsertNextCell(3, b);
    }
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  return mesh;
}

}  // namespace molvra::test
