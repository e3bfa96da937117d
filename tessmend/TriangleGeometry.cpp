/*
 * Triangle tests and measures in single precision, with double where cancellation would hurt. The
 * functions share no state, but the projection step of the remesh chains three of them: it tests
 * whether a point lies over a triangle, finds the nearest point on it and turns that into corner
 * weights. Degenerate triangles are reported through the return value of the distance and weight
 * functions, which then leave their output argument untouched.
 */
#include "tessmend/TriangleGeometry.h"

#include <cmath>
#include <iostream>

namespace tessmend {

namespace {
constexpr float kTinyFloat = 1.17549435e-38f;  // 2^-126

// Rounds values below about 1.1e-16 to zero, as the double sum 1 + v does.
float SnapNearZero(float value) { return static_cast<float>((1.0 + static_cast<double>(value)) - 1.0); }
}  // namespace

// Tells whether p lies strictly inside the circle through a, b and q. The centre is written as
// alpha * a + beta * b + gamma * q; the first two rows demand equal distance to a and b, and to a
// and q. For a = (1, 0, 0), b = (-1, 0, 0), q = (0, 1, 0) the weights are 0.5, 0.5, 0, and p = (0,
// -0.5, 0) is inside as 1 > 0.25.
bool InCircumcircle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& q) {
  const Vec3 u1 = b - a;
  const Vec3 u2 = q - a;
  const float a11 = -2.0f * (u1 | a);
  const float a12 = -2.0f * (u1 | b);
  const float a13 = -2.0f * (u1 | q);
  const float r1 = a.sqrnorm() - b.sqrnorm();
  const float a21 = -2.0f * (u2 | a);
  const float a22 = -2.0f * (u2 | b);
  const float a23 = -2.0f * (u2 | q);
  const float r2 = a.sqrnorm() - q.sqrnorm();

  // Third row: alpha + beta + gamma = 1. Cramer's rule in double.
  const double m11 = a11, m12 = a12, m13 = a13, m21 = a21, m22 = a22, m23 = a23;
  const double k1 = r1, k2 = r2, k3 = 1.0;
  auto det3 = [](double x11, double x12, double x13, double x21, double x22, double x23, double x31, double x32,
                 double x33) {
    return x11 * (x22 * x33 - x23 * x32) - x12 * (x21 * x33 - x23 * x31) + x13 * (x21 * x32 - x22 * x31);
  };
  // Collinear corners that give exactly 0 make the weights infinite or NaN, and the final
  // comparison is then false.
  const double det = det3(m11, m12, m13, m21, m22, m23, 1.0, 1.0, 1.0);
  const double alpha = det3(k1, m12, m13, k2, m22, m23, k3, 1.0, 1.0) / det;
  const double beta = det3(m11, k1, m13, m21, k2, m23, 1.0, k3, 1.0) / det;
  const double gamma = det3(m11, m12, k1, m21, m22, k2, 1.0, 1.0, k3) / det;

  Vec3 centre;
  for (int i = 0; i < 3; ++i) {
    const float pa = static_cast<float>(alpha * a[i]);
    const float pb = static_cast<float>(beta * b[i]);
    const float pq = static_cast<float>(gamma * q[i]);
    centre[i] = pa + pb + pq;
  }
  return (a - centre).sqrnorm() > (p - centre).sqrnorm();
}

// Drops p onto the triangle's plane along n, which must have unit length, and compares doubled
// areas. For corners (0, 0), (1, 0), (0, 1), the point (0.25, 0.25) gives 0.25 + 0.5 + 0.25 <= 1,
// while (1, 1) gives 3. There is no tolerance.
bool PointInTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& n) {
  const float t = (n | a) - (n | p);
  Vec3 projected;
  for (int i = 0; i < 3; ++i)
    projected[i] = static_cast<float>(static_cast<double>(p[i]) + static_cast<double>(t) * static_cast<double>(n[i]));
  const float s1 = ((projected - a) % (b - a)).norm();
  const float s2 = ((projected - b) % (c - b)).norm();
  const float s3 = ((projected - c) % (a - c)).norm();
  const float s = ((b - a) % (c - a)).norm();
  return s1 + s2 + s3 <= s;
}

float distPointTriangleSquared(const Vec3& p, const Vec3& v0, const Vec3& v1, const Vec3& v2, Vec3& nearest) {
  const Vec3 e01 = v1 - v0;
  const Vec3 e02 = v2 - v0;
  const Vec3 e12 = v2 - v1;
  const Vec3 n = e01 % e02;
  const float d = n.sqrnorm();
  if (d > -kTinyFloat && d < kTinyFloat) {
    std::cerr << "distPointTriangleSquared: Degenerated triangle !" << std::endl;
    return -1.0f;
  }
  const float invD = 1.0f / d;
  const Vec3 w = p - v0;
  const Vec3 t = w % n;
  // a and b are the weights of v1 and v2. A negative one, or a sum above 1, tells which side the
  // point lies beyond.
  const float a = -(t | e02) * invD;
  const float b = (t | e01) * invD;

  auto s01 = [&] { return (e01 | w) * (1.0f / e01.sqrnorm()); };
  auto s02 = [&] { return (e02 | w) * (1.0f / e02.sqrnorm()); };
  auto s12 = [&] { return (e12 | (p - v1)) * (1.0f / e12.sqrnorm()); };
  // Nearest point of the segment from 'start' along 'edge' with parameter s.
  auto onEdge = [](float s, const Vec3& start, const Vec3& end, const Vec3& edge) -> Vec3 {
    if (s <= 0.0f) return start;
    if (s >= 1.0f) return end;
    return start + s * edge;
  };
  auto on12 = [&](float s) -> Vec3 {
    if (s >= 1.0f) return v2;
    if (s <= 0.0f) return v1;
    return v1 + s * e12;
  };

  Vec3 x;
  if (a < 0.0f) {
    // Beyond side v0-v2 the nearest point can still lie on another side: a parameter below 0
    // passes corner v0 and one above 1 passes v2, so the adjoining side is tried with clamping.
    const float t02 = s02();
    if (t02 < 0.0f)
      x = onEdge(s01(), v0, v1, e01);
    else if (t02 > 1.0f)
      x = on12(s12());
    else
      x = v0 + t02 * e02;
  } else if (b < 0.0f) {
    const float t01 = s01();
    if (t01 < 0.0f)
      x = onEdge(s02(), v0, v2, e02);
    else if (t01 > 1.0f)
      x = on12(s12());
    else
      x = v0 + t01 * e01;
  } else if (a + b > 1.0f) {
    const float t12 = s12();
    if (t12 >= 1.0f)
      x = onEdge(s02(), v0, v2, e02);
    else if (t12 <= 0.0f)
      x = onEdge(s01(), v0, v1, e01);
    else
      x = v1 + t12 * e12;
  } else {
    // Over the interior, the nearest point is the foot of the perpendicular.
    x = p - n * ((n | w) * invD);
  }
  nearest = x;
  return (x - p).sqrnorm();
}

bool Barycentric(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c, Vec3& out) {
  const Vec3 e1 = b - a;
  const Vec3 e2 = c - a;
  const Vec3 w = p - a;
  const Vec3 n = e1 % e2;

  // Drops the axis where the normal is largest, so the division below uses the best-conditioned
  // projection of the triangle.
  int k;
  if (std::fabs(n[0]) > std::fabs(n[1]))
    k = std::fabs(n[0]) > std::fabs(n[2]) ? 0 : 2;
  else
    k = std::fabs(n[1]) > std::fabs(n[2]) ? 1 : 2;
  // True when the largest component vanishes beside 1.0 in double, roughly below 1.1e-16.
  if (1.0 + std::fabs(static_cast<double>(n[k])) == 1.0) return false;

  const int i = (k + 1) % 3;
  const int j = (k + 2) % 3;
  const float beta = SnapNearZero((w[i] * e2[j] - w[j] * e2[i]) / n[k]);
  const float gamma = SnapNearZero((e1[i] * w[j] - e1[j] * w[i]) / n[k]);
  // Taking alpha as the remainder makes the weights sum to 1 up to rounding; a point outside the
  // triangle gets a negative weight.
  const double alpha = 1.0 - static_cast<double>(beta) - static_cast<double>(gamma);
  out = Vec3(static_cast<float>(alpha), beta, gamma);
  return true;
}

}  // namespace tessmend
