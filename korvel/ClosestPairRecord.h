#pragma once

#include <Eigen/Geometry>

#include "korvel/ToothCollision.h"

class vtkLinearTransform;

// What the plain and the per-vertex mesh distances share: a mesh's placement
// as an affine map, and the collision record built from the winning side of a
// two-sided closest-point search (the rule is ToothCollision's).
class ClosestPairRecord {
 public:
  // The rigid placement of a transform; null is the identity.
  static Eigen::Affine3d PlacementOf(vtkLinearTransform* transform);

  // `vertex` lies on the winning side's mesh and `closest` on the other one,
  // each in its own mesh's coordinates; `normal` is the other mesh's outward
  // normal at `closest`. `fromFirst` tells whether mesh 1 won.
  static ToothCollision Fill(const Eigen::Affine3d& place1, const Eigen::Affine3d& place2, bool fromFirst,
                             double distance, const Eigen::Vector3d& vertex, const Eigen::Vector3d& closest,
                             const Eigen::Vector3d& normal);
};
