#include "korvel/AlignTeeth.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <Eigen/Dense>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include "korvel/CPolydataMethods.h"
#include "korvel/ToothCollision.h"

namespace {

constexpr int kMaxDegree = 6;
constexpr double kBending = 3e-6;

// Polynomial in t of the given coefficients (lowest power first).
double Evaluate(const Eigen::VectorXd& c, double t) {
  double value = 0;
  for (Eigen::Index k = c.size() - 1; k >= 0; --k) value = value * t + c[k];
  return value;
}

}  // namespace

// The points are taken in tooth order in the plane's lateral (along the
// chord from the first to the last) and forward frame, and the forward
// coordinate is fitted by least squares with a polynomial of degree up to
// six in the lateral one. A mirror-symmetric input gives a mirror-symmetric
// fit. The fitted curve is sampled densely and cut into six spans of equal length.
std::vector<CVector3d> AlignTeeth::CalcPersonalDentalArchControlPoints(const std::map<int, CVector3d>& archPoints,
                                                                       const CVector3d& occlusalNormal,
                                                                       CVector3d& origin) const {
  std::vector<CVector3d> result;
  const int n = static_cast<int>(archPoints.size());
  if (n < 3 || !(occlusalNormal.Length() > 0)) return result;
  const Eigen::Vector3d normal = occlusalNormal.AsEigen().normalized();

  std::vector<Eigen::Vector3d> points;
  Eigen::Vector3d centre = Eigen::Vector3d::Zero();
  for (const auto& entry : archPoints) {
    points.push_back(entry.second.AsEigen());
    centre += entry.second.AsEigen();
  }
  centre /= n;
  for (Eigen::Vector3d& p : points) p -= normal * normal.dot(p - centre);
  for (const Eigen::Vector3d& p : points)
    if (!p.allFinite()) return result;

  // In-plane frame: e1 along the chord from the first to the last point.
  Eigen::Vector3d e1 = points.back() - points.front();
  if (e1.norm() < 1e-12) e1 = points[n / 2] - points.front();
  if (e1.norm() < 1e-12) return result;
  e1.normalize();
  const Eigen::Vector3d e2 = normal.cross(e1);

  // Arches run across the chord: the lateral coordinate orders the points,
  // and the forward one is fitted as a function of it. Where it does not
  // order them (an arch curling back), the chord length does.
  std::vector<double> t(n, 0.0);
  bool monotonic = true;
  for (int i = 0; i < n; ++i) {
    t[i] = e1.dot(points[i] - centre);
    if (i > 0 && !(t[i] > t[i - 1])) monotonic = false;
  }
  if (!monotonic)
    for (int i = 1; i < n; ++i) t[i] = t[i - 1] + (points[i] - points[i - 1]).norm();
  const double low = t.front(), high = t.back();
  if (!(high > low)) return result;
  for (double& v : t) v = 2.0 * (v - low) / (high - low) - 1.0;

  const int degree = std::min(kMaxDegree, n - 1);
  Eigen::MatrixXd basis(n, degree + 1);
  Eigen::VectorXd xs(n), ys(n);
  for (int i = 0; i < n; ++i) {
    double power = 1;
    for (int k = 0; k <= degree; ++k, power *= t[i]) basis(i, k) = power;
    xs[i] = e1.dot(points[i] - centre);
    ys[i] = e2.dot(points[i] - centre);
  }
  // Least squares with a light bending penalty (the integral of the squared
  // second derivative over the parameter range), which keeps noisy ends calm.
  Eigen::MatrixXd bending = Eigen::MatrixXd::Zero(degree + 1, degree + 1);
  for (int j = 2; j <= degree; ++j)
    for (int k = 2; k <= degree; ++k)
      if ((j + k) % 2 == 0) bending(j, k) = 2.0 * j * (j - 1) * k * (k - 1) / (j + k - 3);
  const Eigen::MatrixXd normalMatrix = basis.transpose() * basis + kBending * n * bending;
  const auto solver = normalMatrix.ldlt();
  Eigen::VectorXd cx = solver.solve(basis.transpose() * xs);
  const Eigen::VectorXd cy = solver.solve(basis.transpose() * ys);
  if (monotonic) {
    // x is the parameter itself.
    cx.setZero();
    cx[0] = (low + high) / 2;
    cx[1] = (high - low) / 2;
  }

  constexpr int kSamples = 4000;
  std::vector<Eigen::Vector2d> samples(kSamples + 1);
  std::vector<double> length(kSamples + 1, 0.0);
  for (int s = 0; s <= kSamples; ++s) {
    const double u = -1.0 + 2.0 * s / kSamples;
    samples[s] = Eigen::Vector2d(Evaluate(cx, u), Evaluate(cy, u));
    if (s > 0) length[s] = length[s - 1] + (samples[s] - samples[s - 1]).norm();
  }
  if (!(length.back() > 0) || !std::isfinite(length.back())) return result;

  for (int j = 0; j < kArchControlPointCount; ++j) {
    const double target = length.back() * j / (kArchControlPointCount - 1);
    const int s = static_cast<int>(std::lower_bound(length.begin(), length.end(), target) - length.begin());
    Eigen::Vector2d q = samples[std::min(s, kSamples)];
    if (s > 0 && s <= kSamples && length[s] > length[s - 1]) {
      const double w = (target - length[s - 1]) / (length[s] - length[s - 1]);
      q = samples[s - 1] + w * (samples[s] - samples[s - 1]);
    }
    result.emplace_back(Eigen::Vector3d(centre + q.x() * e1 + q.y() * e2));
  }
  origin = CVector3d(centre);
  return result;
}

// ---------------------------------------------------------------------------
// Arrangement solver.

namespace {

constexpr double kContactTolerance = 0.002;
constexpr int kMaxSlideSteps = 40;
constexpr double kTangentHalfSpan = 1.0;  // mm either side for the tangent

Eigen::Matrix4d ToEigen(vtkMatrix4x4* m) {
  Eigen::Matrix4d out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out(r, c) = m->GetElement(r, c);
  return out;
}

void ToVtk(const Eigen::Matrix4d& m, vtkTransform* t) {
  vtkNew<vtkMatrix4x4> matrix;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) matrix->SetElement(r, c, m(r, c));
  t->PostMultiply();
  t->Identity();
  t->SetMatrix(matrix);
  t->Update();
}

int Quadrant(int fdi) { return fdi / 10; }
int Position(int fdi) { return fdi % 10; }
// Quadrants 1 and 3 come first in the jaw's ToothID order.
bool FirstSide(int fdi) { return Quadrant(fdi) == 1 || Quadrant(fdi) == 3; }

}  // namespace

struct AlignTeeth::Tooth {
  int fdi = 0;
  double width = 0;
  double ipr = 0;
  bool hasMesh = false;
  bool fixed = false;
  vtkPolyData* mesh = nullptr;
  Eigen::Matrix4d present = Eigen::Matrix4d::Identity();
  Eigen::Matrix4d pose = Eigen::Matrix4d::Identity();
  std::map<std::string, CVector3d> keyPoints;
  Eigen::Vector3d origin = Eigen::Vector3d::Zero();
  Eigen::Vector3d axes[3] = {Eigen::Vector3d::UnitX(), Eigen::Vector3d::UnitY(), Eigen::Vector3d::UnitZ()};
  vtkSmartPointer<vtkTransform> placed = vtkSmartPointer<vtkTransform>::New();
  double arc = 0;  // arc position of the reference point once placed

  // The reference point and the unit mesio-distal direction in the tooth's
  // own coordinates; the direction falls back to axis 1.
  Eigen::Vector3d Reference() const {
    auto ref = keyPoints.find("arch_reference");
    if (ref != keyPoints.end()) return ref->second.AsEigen();
    for (auto pair : {std::make_pair("mesio", "distant"), std::make_pair("mesio_lip", "distant_lip")}) {
      auto a = keyPoints.find(pair.first), b = keyPoints.find(pair.second);
      if (a != keyPoints.end() && b != keyPoints.end()) return (a->second.AsEigen() + b->second.AsEigen()) / 2;
    }
    return origin;
  }
  // Zero when the tooth names no mesio-distal pair.
  Eigen::Vector3d MesioDistal() const {
    for (auto pair : {std::make_pair("mesio", "distant"), std::make_pair("mesio_lip", "distant_lip")}) {
      auto a = keyPoints.find(pair.first), b = keyPoints.find(pair.second);
      if (a != keyPoints.end() && b != keyPoints.end()) {
        const Eigen::Vector3d d = b->second.AsEigen() - a->second.AsEigen();
        if (d.norm() > 1e-9) return d;
      }
    }
    return Eigen::Vector3d::Zero();
  }
};

// A polyline by arc length, extended along its end tangents.
struct AlignTeeth::Curve {
  std::vector<Eigen::Vector3d> points;
  std::vector<double> arc;
  Eigen::Vector3d normal = Eigen::Vector3d::UnitY();

  double Length() const { return arc.back(); }
  Eigen::Vector3d At(double u) const {
    const std::size_t n = points.size();
    if (u <= 0) return points[0] + (points[1] - points[0]).normalized() * u;
    if (u >= arc.back()) return points[n - 1] + (points[n - 1] - points[n - 2]).normalized() * (u - arc.back());
    const std::size_t k = std::upper_bound(arc.begin(), arc.end(), u) - arc.begin();
    const double span = arc[k] - arc[k - 1];
    const double f = span > 0 ? (u - arc[k - 1]) / span : 0;
    return points[k - 1] + (points[k] - points[k - 1]) * f;
  }
  Eigen::Vector3d Tangent(double u) const {
    Eigen::Vector3d t = At(u + kTangentHalfSpan) - At(u - kTangentHalfSpan);
    t -= normal * normal.dot(t);
    return t.normalized();
  }
  // Arc position of the curve point nearest p.
  double Project(const Eigen::Vector3d& p) const {
    double best = std::numeric_limits<double>::max(), where = 0;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
      const Eigen::Vector3d d = points[k + 1] - points[k];
      const double len2 = d.squaredNorm();
      const double f = len2 > 0 ? std::clamp((p - points[k]).dot(d) / len2, 0.0, 1.0) : 0.0;
      const double dist = (points[k] + d * f - p).squaredNorm();
      if (dist < best) {
        best = dist;
        where = arc[k] + (arc[k + 1] - arc[k]) * f;
      }
    }
    return where;
  }
};

AlignTeeth::AlignTeeth(int arch) : m_ArchType(arch) {}
AlignTeeth::~AlignTeeth() = default;

AlignTeeth::Tooth* AlignTeeth::Find(int fdi) {
  auto found = m_Teeth.find(fdi);
  return found == m_Teeth.end() ? nullptr : found->second.get();
}

AlignTeeth::Tooth& AlignTeeth::Get(int fdi) {
  std::unique_ptr<Tooth>& slot = m_Teeth[fdi];
  if (!slot) {
    slot = std::make_unique<Tooth>();
    slot->fdi = fdi;
  }
  return *slot;
}

void AlignTeeth::SetMidPlane(vtkPlane* plane) {
  if (!plane) return;
  m_MidOrigin = Eigen::Vector3d(plane->GetOrigin());
  Eigen::Vector3d n(plane->GetNormal());
  if (n.norm() > 0) m_MidNormal = n.normalized();
}

void AlignTeeth::SetToothWidth(int fdi, double width) { Get(fdi).width = width; }

void AlignTeeth::SetToothPolyData(int fdi, vtkPolyData* crown, vtkTransform* transform, bool fixed) {
  Tooth& tooth = Get(fdi);
  tooth.mesh = crown;
  tooth.hasMesh = crown != nullptr;
  tooth.fixed = fixed;
  tooth.present = transform ? ToEigen(transform->GetMatrix()) : Eigen::Matrix4d::Identity();
  tooth.pose = tooth.present;
}

void AlignTeeth::SetKeyPoints(int fdi, const std::map<std::string, CVector3d>& points) { Get(fdi).keyPoints = points; }

void AlignTeeth::SetToothIprVaue(int fdi, double ipr) { Get(fdi).ipr = ipr; }

void AlignTeeth::SetToothCoordinate(int fdi, const CVector3d& origin, const CVector3d& axis1, const CVector3d& axis2,
                                    const CVector3d& axis3) {
  Tooth& tooth = Get(fdi);
  tooth.origin = origin.AsEigen();
  const CVector3d axes[3] = {axis1, axis2, axis3};
  for (int k = 0; k < 3; ++k)
    if (axes[k].Length() > 0) tooth.axes[k] = axes[k].AsEigen().normalized();
}

void AlignTeeth::SetDentalArchCurve(vtkPolyData* curve) {
  m_CurvePoints.clear();
  if (!curve || !curve->GetPoints()) return;
  for (vtkIdType k = 0; k < curve->GetNumberOfPoints(); ++k) {
    const Eigen::Vector3d p(curve->GetPoint(k));
    if (m_CurvePoints.empty() || (p - m_CurvePoints.back()).norm() > 1e-9) m_CurvePoints.push_back(p);
  }
}

vtkSmartPointer<vtkTransform> AlignTeeth::GetToothNewTransform(int fdi) const {
  auto found = m_Teeth.find(fdi);
  if (found == m_Teeth.end() || !found->second->hasMesh) return nullptr;
  auto out = vtkSmartPointer<vtkTransform>::New();
  ToVtk(found->second->pose, out);
  return out;
}

// The pose that puts the tooth's reference point at arc position u, with its
// mesio-distal direction along the curve towards `outward` (+1 growing arc).
Eigen::Matrix4d AlignTeeth::PoseAt(const Tooth& tooth, double u, int outward) const {
  const Eigen::Vector3d a3 = tooth.axes[2];
  Eigen::Vector3d md = tooth.MesioDistal();
  const Eigen::Vector3d tangent = m_Curve->Tangent(u) * outward;
  const Eigen::Matrix3d presentRotation = tooth.present.block<3, 3>(0, 0);
  if (md.norm() == 0) {
    // No named pair: axis 1 read the way it runs now.
    md = tooth.axes[0];
    if ((presentRotation * md).dot(tangent) < 0) md = -md;
  }
  md = (md - a3 * a3.dot(md)).normalized();
  const Eigen::Vector3d normal =
      (presentRotation * a3).dot(m_Curve->normal) >= 0 ? m_Curve->normal : Eigen::Vector3d(-m_Curve->normal);
  const Eigen::Vector3d t = (tangent - normal * normal.dot(tangent)).normalized();
  Eigen::Matrix3d local, world;
  local << md, a3.cross(md), a3;
  world << t, normal.cross(t), normal;
  Eigen::Matrix4d pose = Eigen::Matrix4d::Identity();
  pose.block<3, 3>(0, 0) = world * local.transpose();
  pose.block<3, 1>(0, 3) = m_Curve->At(u) - pose.block<3, 3>(0, 0) * tooth.Reference();
  return pose;
}

double AlignTeeth::Distance(Tooth& a, Tooth& b) const {
  ToVtk(a.pose, a.placed);
  ToVtk(b.pose, b.placed);
  return CPolydataMethods::distance_mesh_2_mesh(a.mesh, a.placed, b.mesh, b.placed).m_Distance;
}

double AlignTeeth::CurrentArcPosition(const Tooth& tooth) const {
  const Eigen::Vector3d ref = tooth.pose.block<3, 3>(0, 0) * tooth.Reference() + tooth.pose.block<3, 1>(0, 3);
  return m_Curve->Project(ref);
}

// Half the tooth's mesio-distal size, from its key points or its width.
double AlignTeeth::HalfExtent(const Tooth& tooth) const {
  const double md = tooth.MesioDistal().norm();
  if (md > 0) return md / 2;
  return tooth.width > 0 ? tooth.width / 2 : 4.0;
}

// Slides along the curve until f(x) (the measured distance, growing with x)
// reaches target: secant steps with the slope kept in a sane range.
template <class Place, class Measure>
static void SlideToDistance(double& x, double target, Place place, Measure measure) {
  place(x);
  double slope = 1.0, lastD = 0, lastX = 0;
  for (int step = 0; step < kMaxSlideSteps; ++step) {
    const double d = measure();
    if (!std::isfinite(d) || std::abs(d - target) <= kContactTolerance) return;
    if (step > 0 && std::abs(x - lastX) > 1e-9) slope = std::clamp((d - lastD) / (x - lastX), 0.3, 2.5);
    lastD = d;
    lastX = x;
    x += (target - d) / slope;
    place(x);
  }
}

void AlignTeeth::PlaceCentralPair(Tooth* a, Tooth* b, double target, double mid, int outwardA) {
  const bool moveA = a && !a->fixed, moveB = b && !b->fixed;
  if (!moveA && !moveB) return;
  if (!a || !b) {
    // A lone central: its mesial end half the space from the midline.
    Tooth* lone = a ? a : b;
    const int outward = a ? outwardA : -outwardA;
    lone->arc = mid + outward * (HalfExtent(*lone) + target / 2);
    lone->pose = PoseAt(*lone, lone->arc, outward);
    return;
  }
  const double span = HalfExtent(*a) + HalfExtent(*b) + target;
  if (moveA && moveB) {
    // x is the sum of both offsets from the midline, shared equally.
    double x = span;
    SlideToDistance(
        x, target,
        [&](double sum) {
          a->pose = PoseAt(*a, a->arc = mid + outwardA * sum / 2, outwardA);
          b->pose = PoseAt(*b, b->arc = mid - outwardA * sum / 2, -outwardA);
        },
        [&] { return Distance(*a, *b); });
    return;
  }
  // One side fixed: the free one slides up to it.
  Tooth& fixed = moveA ? *b : *a;
  Tooth& free = moveA ? *a : *b;
  const int outward = moveA ? outwardA : -outwardA;
  fixed.arc = CurrentArcPosition(fixed);
  double x = span;
  SlideToDistance(
      x, target, [&](double gap) { free.pose = PoseAt(free, free.arc = fixed.arc + outward * gap, outward); },
      [&] { return Distance(*a, *b); });
}

void AlignTeeth::PlaceFromNeighbour(Tooth& previous, Tooth& tooth, double target, int outward) {
  double x = HalfExtent(previous) + HalfExtent(tooth) + target;
  SlideToDistance(
      x, target, [&](double gap) { tooth.pose = PoseAt(tooth, tooth.arc = previous.arc + outward * gap, outward); },
      [&] { return Distance(previous, tooth); });
}

bool AlignTeeth::CalculateArrange() {
  for (auto& entry : m_Teeth) entry.second->pose = entry.second->present;
  if (m_CurvePoints.size() < 2) return false;
  m_Curve = std::make_unique<Curve>();
  m_Curve->points = m_CurvePoints;
  m_Curve->arc.assign(1, 0.0);
  for (std::size_t k = 1; k < m_CurvePoints.size(); ++k)
    m_Curve->arc.push_back(m_Curve->arc.back() + (m_CurvePoints[k] - m_CurvePoints[k - 1]).norm());
  if (!(m_Curve->Length() > 0)) return false;

  // The curve's plane: least squares through its points.
  Eigen::Vector3d centre = Eigen::Vector3d::Zero();
  for (const auto& p : m_CurvePoints) centre += p;
  centre /= static_cast<double>(m_CurvePoints.size());
  Eigen::Matrix3d scatter = Eigen::Matrix3d::Zero();
  for (const auto& p : m_CurvePoints) scatter += (p - centre) * (p - centre).transpose();
  Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> eigen(scatter);
  m_Curve->normal = eigen.eigenvectors().col(0).normalized();
  if (m_CurvePoints.size() < 3 || eigen.eigenvalues()[1] <= 1e-12) {
    // A straight curve has no plane of its own: the one holding it and the mid plane's normal.
    const Eigen::Vector3d along = (m_CurvePoints.back() - m_CurvePoints.front()).normalized();
    Eigen::Vector3d n = along.cross(m_MidNormal.cross(along));
    if (n.norm() < 1e-9) n = along.unitOrthogonal();
    m_Curve->normal = along.cross(n).normalized();
  }

  // Where the mid plane cuts the curve: the crossing nearest the curve's middle.
  auto side = [&](const Eigen::Vector3d& p) { return m_MidNormal.dot(p - m_MidOrigin); };
  double mid = m_Curve->Length() / 2, bestOff = std::numeric_limits<double>::max();
  for (std::size_t k = 0; k + 1 < m_CurvePoints.size(); ++k) {
    const double s0 = side(m_CurvePoints[k]), s1 = side(m_CurvePoints[k + 1]);
    if ((s0 > 0) == (s1 > 0) && s0 != 0) continue;
    const double f = s0 == s1 ? 0 : s0 / (s0 - s1);
    const double u = m_Curve->arc[k] + (m_Curve->arc[k + 1] - m_Curve->arc[k]) * f;
    if (std::abs(u - m_Curve->Length() / 2) < bestOff) {
      bestOff = std::abs(u - m_Curve->Length() / 2);
      mid = u;
    }
  }

  // Which way along the curve the first side (quadrant 1 or 3) runs outward,
  // from where its teeth lie now compared with the other side's.
  double firstSide = 0;
  std::vector<Tooth*> sides[2];
  for (auto& entry : m_Teeth) {
    Tooth& tooth = *entry.second;
    if (!tooth.hasMesh || !tooth.mesh) continue;
    const int q = Quadrant(tooth.fdi);
    if (q < 1 || q > 4 || (m_ArchType == 0) != (q <= 2)) continue;
    const Eigen::Vector3d ref = tooth.present.block<3, 3>(0, 0) * tooth.Reference() + tooth.present.block<3, 1>(0, 3);
    firstSide += FirstSide(tooth.fdi) ? side(ref) : -side(ref);
    sides[FirstSide(tooth.fdi) ? 0 : 1].push_back(&tooth);
  }
  for (auto& list : sides)
    std::sort(list.begin(), list.end(), [](Tooth* a, Tooth* b) { return Position(a->fdi) < Position(b->fdi); });
  const double ahead = side(m_Curve->At(mid + 1.0)) - side(m_Curve->At(mid - 1.0));
  const int outwardFirst = (ahead >= 0) == (firstSide >= 0) ? 1 : -1;

  // The pair across the midline is keyed by the first side's tooth.
  Tooth* centralA = sides[0].empty() ? nullptr : sides[0].front();
  Tooth* centralB = sides[1].empty() ? nullptr : sides[1].front();
  PlaceCentralPair(centralA, centralB, centralA ? centralA->ipr : 0.0, mid, outwardFirst);
  for (int s = 0; s < 2; ++s) {
    const int outward = s == 0 ? outwardFirst : -outwardFirst;
    for (std::size_t k = 1; k < sides[s].size(); ++k) {
      Tooth& previous = *sides[s][k - 1];
      Tooth& tooth = *sides[s][k];
      if (previous.fixed) previous.arc = CurrentArcPosition(previous);
      if (tooth.fixed) continue;
      PlaceFromNeighbour(previous, tooth, s == 0 ? tooth.ipr : previous.ipr, outward);
    }
  }
  return true;
}
