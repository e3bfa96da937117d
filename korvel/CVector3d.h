#pragma once

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "korvel/KorvelExport.h"

// A 3-D vector of three doubles; used for points and directions alike.
class KORVEL_API CVector3d {
 public:
  CVector3d() : m_v(0.0, 0.0, 0.0) {}
  CVector3d(double x, double y, double z) : m_v(x, y, z) {}
  explicit CVector3d(const double p[3]) : m_v(p[0], p[1], p[2]) {}

  void SetValue(double x, double y, double z) { m_v = Eigen::Vector3d(x, y, z); }
  void SetPoint(double x, double y, double z) { SetValue(x, y, z); }
  void SetPoint(const double p[3]) { SetValue(p[0], p[1], p[2]); }

  double GetX() const { return m_v[0]; }
  double GetY() const { return m_v[1]; }
  double GetZ() const { return m_v[2]; }

  double& operator[](int i) { return m_v[i]; }
  double operator[](int i) const { return m_v[i]; }
  // Three contiguous doubles, for passing to VTK.
  double* Data() { return m_v.data(); }
  const double* Data() const { return m_v.data(); }

  CVector3d operator-() const { return CVector3d(-m_v); }
  CVector3d operator+(const CVector3d& o) const { return CVector3d(m_v + o.m_v); }
  CVector3d operator-(const CVector3d& o) const { return CVector3d(m_v - o.m_v); }
  CVector3d operator*(double s) const { return CVector3d(m_v * s); }
  CVector3d operator/(double s) const { return CVector3d(m_v / s); }
  CVector3d& operator+=(const CVector3d& o) {
    m_v += o.m_v;
    return *this;
  }
  CVector3d& operator-=(const CVector3d& o) {
    m_v -= o.m_v;
    return *this;
  }
  CVector3d& operator*=(double s) {
    m_v *= s;
    return *this;
  }
  // Division by zero gives infinities, as for doubles.
  CVector3d& operator/=(double s) {
    m_v /= s;
    return *this;
  }
  bool operator==(const CVector3d& o) const { return m_v == o.m_v; }
  bool operator!=(const CVector3d& o) const { return m_v != o.m_v; }

  double DotVector(const CVector3d& o) const { return m_v.dot(o.m_v); }
  double Dot(const CVector3d& o) const { return DotVector(o); }
  static double Dot(const CVector3d& a, const CVector3d& b) { return a.DotVector(b); }
  CVector3d CrossVector(const CVector3d& o) const { return CVector3d(Eigen::Vector3d(m_v.cross(o.m_v))); }
  double Length() const { return m_v.norm(); }
  // Normalises in place and returns itself; a zero vector stays zero.
  CVector3d& Unit();
  // The normalised copy; a zero vector gives a zero vector.
  CVector3d UnitVector() const;

  const Eigen::Vector3d& AsEigen() const { return m_v; }
  explicit CVector3d(const Eigen::Vector3d& v) : m_v(v) {}

 private:
  Eigen::Vector3d m_v;
};

inline CVector3d operator*(double s, const CVector3d& v) { return v * s; }
