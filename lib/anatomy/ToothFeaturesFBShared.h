#pragma once

// What the feature block's source files share.

#include <vtkPlane.h>
#include <vtkPolyData.h>

#include "korvel/CVector3d.h"

namespace tooth_features_block {

// The centre of the mesh's bounds; the origin for an empty mesh.
inline CVector3d Centre(vtkPolyData* mesh) {
  double c[3] = {0, 0, 0};
  if (mesh && mesh->GetNumberOfPoints() > 0) mesh->GetCenter(c);
  return CVector3d(c);
}

// The point projected onto the plane through planePoint with the normal.
inline CVector3d Projected(const CVector3d& point, const CVector3d& planePoint, const CVector3d& normal) {
  double out[3];
  const CVector3d n = normal.UnitVector();
  vtkPlane::ProjectPoint(point.Data(), planePoint.Data(), n.Data(), out);
  return CVector3d(out);
}

}  // namespace tooth_features_block
