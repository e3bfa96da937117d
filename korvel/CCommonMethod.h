#pragma once

#include <vector>

#include "korvel/CVector3d.h"
#include "korvel/KorvelExport.h"

class vtkPoints;

// Small measuring helpers on points, vectors and planes.
class KORVEL_API CCommonMethod {
 public:
  // Unit normal of the least-squares plane through the points (the direction
  // of least spread); a zero vector for fewer than three points. Its sign is
  // arbitrary: callers orient it themselves.
  static CVector3d cvFitPlane(vtkPoints* points);
  static CVector3d cvFitPlane(const std::vector<CVector3d>& points);
  // Angle in degrees, 0..180; 0 when either vector has no length.
  static double AngleOfTwoVector(const CVector3d& a, const CVector3d& b);
  // (point - planePoint) . normal / |normal|: positive on the normal's side;
  // 0 for a zero normal.
  static double DistanceOfPointToPlane(const CVector3d& point, const CVector3d& planePoint,
                                       const CVector3d& planeNormal);
};
