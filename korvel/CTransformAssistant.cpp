/*
 * Turns points and directions into rigid vtkTransforms, splits a bite correction between two jaws,
 * and stores a transform's matrix in a stream. The frame and direction builders work out a
 * rotation r and a translation t in Eigen, so that a point p goes to r * p + t, and hand both to
 * FromAffine, where they become a VTK matrix. No state is kept between calls.
 */
#include "korvel/CTransformAssistant.h"

#include <cmath>

#include <Eigen/Geometry>
#include <vtkMatrix4x4.h>

#include "korvel/CBinaryStream.h"

namespace {

// Columns x, y, z of a right-handed orthonormal frame from two directions.
Eigen::Matrix3d FrameAxes(const CVector3d& d1, const CVector3d& d2) {
  Eigen::Vector3d x = d1.AsEigen();
  if (x.norm() > 0.0) x.normalize();
  // Removes from d2 its part along x: d1 = (2, 0, 0) and d2 = (1, 3, 0) leave (0, 3, 0), so y =
  // (0, 1, 0) and z = (0, 0, 1). The axes form a rotation only if d1 and d2 are non-zero and not
  // parallel.
  Eigen::Vector3d y = d2.AsEigen() - x.dot(d2.AsEigen()) * x;
  if (y.norm() > 0.0) y.normalize();
  const Eigen::Vector3d z = x.cross(y);
  Eigen::Matrix3d axes;
  axes.col(0) = x;
  axes.col(1) = y;
  axes.col(2) = z;
  return axes;
}

vtkSmartPointer<vtkTransform> FromAffine(const Eigen::Matrix3d& r, const Eigen::Vector3d& t) {
  // A new vtkMatrix4x4 is the identity, so the bottom row stays 0 0 0 1.
  auto m = vtkSmartPointer<vtkMatrix4x4>::New();
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m->SetElement(i, j, r(i, j));
    m->SetElement(i, 3, t[i]);
  }
  auto trans = vtkSmartPointer<vtkTransform>::New();
  trans->PostMultiply();
  trans->Identity();
  trans->Concatenate(m);
  trans->Update();
  return trans;
}

}  // namespace

vtkSmartPointer<vtkTransform> CTransformAssistant::CreateToLocalTrans(const CVector3d& origin, const CVector3d& d1,
                                                                      const CVector3d& d2) {
  const Eigen::Matrix3d rt = FrameAxes(d1, d2).transpose();
  // Local = rt * (p - origin), multiplied out to fit the r * p + t form.
  return FromAffine(rt, -(rt * origin.AsEigen()));
}

vtkSmartPointer<vtkTransform> CTransformAssistant::CreateWorldToLocalTrans(const CVector3d& origin, const CVector3d& a,
                                                                           const CVector3d& b) {
  return CreateToLocalTrans(origin, a, b);
}

bool CTransformAssistant::TransVectorFromTo(const CVector3d& fromPoint, const CVector3d& fromDir,
                                            const CVector3d& toPoint, const CVector3d& toDir, vtkTransform* trans) {
  if (!trans || fromDir.Length() <= 0.0 || toDir.Length() <= 0.0) return false;
  // FromTwoVectors also turns a direction onto its opposite (by half a turn).
  const Eigen::Matrix3d r =
      Eigen::Quaterniond::FromTwoVectors(fromDir.AsEigen(), toDir.AsEigen()).normalized().toRotationMatrix();
  // Chosen so that r * fromPoint + t lands exactly on toPoint.
  const Eigen::Vector3d t = toPoint.AsEigen() - r * fromPoint.AsEigen();
  auto filled = FromAffine(r, t);
  trans->PostMultiply();
  trans->SetMatrix(filled->GetMatrix());
  trans->Update();
  return true;
}

vtkSmartPointer<vtkTransform> CTransformAssistant::CreatePoseTransfrom(CVector3d fromOrigin, CVector3d fromX,
                                                                       CVector3d fromY, CVector3d toOrigin,
                                                                       CVector3d toX, CVector3d toY) {
  // The transposed from-frame turns a world direction into frame coordinates; the to-frame turns
  // those back into a world direction.
  const Eigen::Matrix3d r = FrameAxes(toX, toY) * FrameAxes(fromX, fromY).transpose();
  return FromAffine(r, toOrigin.AsEigen() - r * fromOrigin.AsEigen());
}

void CTransformAssistant::WriteTransToFile(std::ostream& out, vtkTransform* trans) {
  // A null transform is written as the identity, so the record keeps its size.
  double elements[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (trans) {
    vtkMatrix4x4* m = trans->GetMatrix();
    // Row by row: i = 7 is row 1, column 3, the y translation.
    for (int i = 0; i < 16; ++i) elements[i] = m->GetElement(i / 4, i % 4);
  }
  CBinaryStream::WriteDoubles(out, elements, 16);
}

bool CTransformAssistant::ReadTransFromFile(std::istream& in, vtkTransform* trans) {
  double elements[16];
  // Read into a local array first, so a failed read cannot leave trans half filled. A null trans
  // still consumes the record.
  if (!CBinaryStream::ReadDoubles(in, elements, 16)) return false;
  if (trans) {
    trans->Identity();
    trans->Concatenate(elements);
    trans->Update();
  }
  return true;
}

void CTransformAssistant::CalcArchTransForOcclusalRelationship(double horizontal, double vertical, bool upperFixed,
                                                               bool lowerFixed, double upperValue, double lowerValue,
                                                               vtkTransform* upper, vtkTransform* lower) {
  if (!upper || !lower) return;
  double shift[2][3] = {{0, 0, upperFixed ? 0.0 : upperValue}, {0, 0, lowerFixed ? 0.0 : lowerValue}};
  if (std::isfinite(horizontal) && std::isfinite(vertical) && !(upperFixed && lowerFixed)) {
    // With horizontal 4, vertical 1, both jaws free and z shifts 0.5 and 0.1, dh = 2 - 4.4 = -2.4
    // and dv = 1. The upper ends at y -0.5, z -0.7 and the lower at y 0.5, z 1.3, which makes both
    // values 2.
    const double dh = kIncisalTarget - (horizontal + shift[0][2] - shift[1][2]);
    const double dv = kIncisalTarget - vertical;
    const double upperShare = upperFixed ? 0.0 : (lowerFixed ? 1.0 : 0.5);
    const double lowerShare = 1.0 - upperShare;
    shift[0][1] -= dv * upperShare;
    shift[0][2] += dh * upperShare;
    shift[1][1] += dv * lowerShare;
    shift[1][2] -= dh * lowerShare;
  }
  vtkTransform* out[2] = {upper, lower};
  for (int jaw = 0; jaw < 2; ++jaw) {
    out[jaw]->PostMultiply();
    out[jaw]->Identity();
    out[jaw]->Translate(shift[jaw]);
    out[jaw]->Update();
  }
}
