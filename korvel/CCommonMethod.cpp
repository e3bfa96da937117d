#include "korvel/CCommonMethod.h"

#include <algorithm>
#include <cmath>

#include <Eigen/SVD>
#include <vtkPoints.h>

CVector3d CCommonMethod::cvFitPlane(vtkPoints* points) {
  std::vector<CVector3d> pts;
  if (points) {
    pts.reserve(static_cast<std::size_t>(points->GetNumberOfPoints()));
    for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) pts.emplace_back(points->GetPoint(i));
  }
  return cvFitPlane(pts);
}

CVector3d CCommonMethod::cvFitPlane(const std::vector<CVector3d>& points) {
  if (points.size() < 3) return CVector3d();
  Eigen::Vector3d centre = Eigen::Vector3d::Zero();
  for (const auto& p : points) centre += p.AsEigen();
  centre /= static_cast<double>(points.size());
  // The scatter matrix has the same right singular vectors as the centred
  // point matrix and stays 3 x 3 however many points there are.
  Eigen::Matrix3d scatter = Eigen::Matrix3d::Zero();
  for (const auto& p : points) {
    const Eigen::Vector3d d = p.AsEigen() - centre;
    scatter += d * d.transpose();
  }
  Eigen::JacobiSVD<Eigen::Matrix3d> svd(scatter, Eigen::ComputeFullV);
  return CVector3d(Eigen::Vector3d(svd.matrixV().col(2))).UnitVector();
}

double CCommonMethod::AngleOfTwoVector(const CVector3d& a, const CVector3d& b) {
  const double la = a.Length();
  const double lb = b.Length();
  if (la <= 0.0 || lb <= 0.0) return 0.0;
  const double c = std::clamp(a.DotVector(b) / (la * lb), -1.0, 1.0);
  return std::acos(c) * 180.0 / 3.14159265358979323846;
}

double CCommonMethod::DistanceOfPointToPlane(const CVector3d& point, const CVector3d& planePoint,
                                             const CVector3d& planeNormal) {
  const double n = planeNormal.Length();
  if (n <= 0.0) return 0.0;
  return (point - planePoint).DotVector(planeNormal) / n;
}
