#pragma once

#include <string>
#include <vector>

#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"
#include "korvel/KorvelExport.h"

class vtkActor;
class vtkMatrix4x4;
class vtkPoints;
class vtkPolyData;

// Small measuring helpers on points, vectors and planes, and the few display
// pieces (spheres, segments, curves) every block draws the same way.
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
  static double DistanceOfTwoPoints(const CVector3d& a, const CVector3d& b);
  static double DistanceOfTwoPoints(const double a[3], const double b[3]);

  // Where the line through linePoint along lineDir meets the plane through
  // planePoint with planeNormal: true and the crossing in out. A line
  // parallel to the plane (or a zero vector) gives false and leaves out as it was.
  static bool CalcIntersectionOfLineAdnPlane(const CVector3d& planeNormal, const CVector3d& planePoint,
                                             const CVector3d& lineDir, const CVector3d& linePoint, CVector3d& out);

  // A sphere of the radius centred at the origin of its source, drawn by an
  // actor whose position is (x, y, z), so that moving it is SetPosition.
  static vtkSmartPointer<vtkActor> CreateSphere(double x, double y, double z, double radius, double r, double g,
                                                double b, double opacity);
  // The segment p1-p2 as a tube of the radius (12 sides); the geometry is the
  // mapper's input, in world coordinates (the actor stays at the origin).
  static vtkSmartPointer<vtkActor> CreateLine(const CVector3d& p1, const CVector3d& p2, double radius, double r,
                                              double g, double b, double opacity);

  // n points on a cardinal spline (vtkParametricSpline, parameterised by
  // length) through the points in order, as one polyline. Every input point
  // is one of the output points when n is at least the number of inputs (the
  // rest are spread over the spans by their length). closed: the curve also
  // runs from the last point back to the first and the polyline ends on its
  // first point again (n points, n + 1 ids). Fewer than two points (three
  // when closed) or n < 2 give an empty poly data.
  static vtkSmartPointer<vtkPolyData> CreateSpline(vtkPoints* points, int n, bool closed);
  // One polyline through the points in order; closed joins the last to the first.
  static vtkSmartPointer<vtkPolyData> CreateLinePolyData(vtkPoints* points, bool closed);

  // Reorders line pieces (segments or polylines in any order and direction,
  // sharing points by position) in place into one chain: afterwards point i
  // is the i-th point along the chain and the lines are one polyline through
  // them, ending on point 0 again when the pieces close a loop. The walk
  // follows the direction of the first piece. When the pieces make several
  // chains only the one with the most points is kept and the result is false;
  // a point where more than two pieces meet is left at the first turn taken.
  static bool SortLinePoints(vtkPolyData* lines);

  // Deletes the folder (path in UTF-8) with everything inside it. Refuses
  // (false, nothing touched) an empty or relative path. Links inside are
  // removed as links and never followed; when the path itself is a link only
  // the link goes. A missing folder counts as deleted.
  static bool DeleteDirectory(const std::string& path);

  // One line "x y z" per point (17 significant digits), through a temporary
  // file renamed over the target (path in UTF-8) only when every write
  // succeeded.
  static bool WritePointsInToAscFile(vtkPoints* points, const std::string& path);

  // Exact element-wise equality; a null matrix equals only a null one.
  static bool isMatrixEqual(vtkMatrix4x4* a, vtkMatrix4x4* b);
};
