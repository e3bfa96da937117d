#include "korvel/AlignTeeth.h"

#include <algorithm>
#include <cmath>

#include <Eigen/Dense>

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
