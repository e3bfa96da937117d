/*
 * Turns two transforms and the winning closest-point pair into a collision record: the points stay
 * in their own mesh's coordinates, and the placements serve only to express the direction in the
 * common frame.
 */
#include "korvel/ClosestPairRecord.h"

#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>

Eigen::Affine3d ClosestPairRecord::PlacementOf(vtkLinearTransform* transform) {
  Eigen::Affine3d placement = Eigen::Affine3d::Identity();
  if (!transform) return placement;
  vtkMatrix4x4* m = transform->GetMatrix();
  // Only the top three rows are copied; the last keeps the identity's 0 0 0 1.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) placement.matrix()(i, j) = m->GetElement(i, j);
  return placement;
}

ToothCollision ClosestPairRecord::Fill(const Eigen::Affine3d& place1, const Eigen::Affine3d& place2, bool fromFirst,
                                       double distance, const Eigen::Vector3d& vertex, const Eigen::Vector3d& closest,
                                       const Eigen::Vector3d& normal) {
  ToothCollision result;
  result.m_Distance = distance;
  result.m_PointOnFirst = CVector3d(fromFirst ? vertex : closest);
  result.m_PointOnSecond = CVector3d(fromFirst ? closest : vertex);
  const Eigen::Vector3d p1 = place1 * result.m_PointOnFirst.AsEigen();
  const Eigen::Vector3d p2 = place2 * result.m_PointOnSecond.AsEigen();
  // Touching points have no direction between them, so a zero gap falls through to the normal.
  if (distance > 0.0 && (p2 - p1).norm() > 0.0) {
    result.m_Direction = CVector3d((p2 - p1).normalized());
  } else if (fromFirst) {
    // Mesh 1's vertex is behind mesh 2: mesh 2 leaves against its own normal.
    result.m_Direction = CVector3d(-(place2.linear() * normal).normalized());
  } else {
    // Mesh 2's vertex won, so mesh 2 leaves along mesh 1's normal, turned by linear() without the
    // translation.
    result.m_Direction = CVector3d((place1.linear() * normal).normalized());
  }
  result.m_Flag = true;
  return result;
}
