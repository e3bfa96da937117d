#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"
#include "korvel/KorvelExport.h"

class vtkPlane;
class vtkPolyData;
class vtkTransform;

// Tooth alignment of one jaw: the arch the alignment aims at (a smooth
// curve through one point per tooth) and the arrangement solver that sets
// the jaw's teeth on a given curve. One solver per jaw and run; teeth are
// named by FDI number. Everything a run reads is copied in the setters
// (meshes are only read, through their shared distance trees), so two
// solvers on distinct jaws may run on two threads.
//
// The arrangement rule (CalculateArrange):
// - Every free tooth (given a mesh and not fixed) is turned so that its
//   mesio-distal direction ("mesio" -> "distant", else "mesio_lip" ->
//   "distant_lip", in the tooth's own coordinates) runs along the curve's
//   tangent pointing away from the mid plane, and its frame's third axis runs
//   along the normal of the curve's (least-squares) plane, on the side of that
//   normal it pointed to before. The mesio-distal direction is made
//   orthogonal to the third axis first.
// - Its "arch_reference" point (else the middle of the mesio-distal pair)
//   then lies on the curve.
// - Each quadrant is walked outward from where the mid plane cuts the curve.
//   The central pair (the first tooth of each side) sits symmetric about that
//   point; every following tooth slides along the curve until the measured
//   mesh distance (CPolydataMethods::distance_mesh_2_mesh) to its mesial
//   neighbour equals the IPR value of the pair's first tooth in the jaw's
//   ToothID order (the distal tooth in quadrants 1 and 3, the mesial one in
//   2 and 4, the quadrant 1 or 3 tooth across the midline); a missing value
//   is 0. The solver closes the distance to within 0.002 mm where the meshes
//   allow it.
// - A fixed tooth keeps its pose and the walk goes on from its distal side,
//   measured against the fixed tooth. The contact mesial to a fixed tooth is
//   left as the walk reaches it (closing it is the caller's work).
// - Which side of the mid plane a quadrant lies on is read from the teeth's
//   present places; a curve the mid plane does not cut is split at its middle.
// Spaces of missing teeth are the caller's: it hands them in as IPR values.
class KORVEL_API AlignTeeth {
 public:
  static constexpr int kArchControlPointCount = 7;

  // arch: 0 upper, 1 lower.
  explicit AlignTeeth(int arch);
  ~AlignTeeth();
  AlignTeeth(const AlignTeeth&) = delete;
  AlignTeeth& operator=(const AlignTeeth&) = delete;

  // Seven control points at equal arc length along a smooth curve fitted to
  // the points (keyed by tooth id), from the lowest id to the highest, all on
  // the plane through the points' centroid normal to occlusalNormal; origin
  // becomes that centroid. Fewer than three points (or a zero normal) give an
  // empty list and leave origin as it was.
  std::vector<CVector3d> CalcPersonalDentalArchControlPoints(const std::map<int, CVector3d>& archPoints,
                                                             const CVector3d& occlusalNormal, CVector3d& origin) const;

  int GetArchType() const { return m_ArchType; }

  // Inputs of one run; each copies what it is given (the mesh is kept by
  // reference and must not change until CalculateArrange returns).
  void SetMidPlane(vtkPlane* plane);
  void SetToothWidth(int fdi, double width);
  void SetToothPolyData(int fdi, vtkPolyData* crown, vtkTransform* transform, bool fixed);
  void SetKeyPoints(int fdi, const std::map<std::string, CVector3d>& points);
  void SetToothIprVaue(int fdi, double ipr);
  void SetToothCoordinate(int fdi, const CVector3d& origin, const CVector3d& axis1, const CVector3d& axis2,
                          const CVector3d& axis3);
  void SetReservedGap(bool reservedGap) { m_ReservedGap = reservedGap; }
  bool GetReservedGap() const { return m_ReservedGap; }
  // The curve's points are copied in order; fewer than two make
  // CalculateArrange keep every tooth where it is.
  void SetDentalArchCurve(vtkPolyData* curve);

  // Places every free tooth by the rule above. False (every tooth keeps its
  // present pose) without a usable curve.
  bool CalculateArrange();
  // The tooth's complete new pose (its present one for a fixed tooth or
  // before CalculateArrange); null for a tooth never given a mesh.
  vtkSmartPointer<vtkTransform> GetToothNewTransform(int fdi) const;

 private:
  struct Tooth;
  struct Curve;
  Tooth* Find(int fdi);
  Tooth& Get(int fdi);
  Eigen::Matrix4d PoseAt(const Tooth& tooth, double u, int outward) const;
  double Distance(Tooth& a, Tooth& b) const;
  void PlaceCentralPair(Tooth* a, Tooth* b, double target, double mid, int outwardA);
  void PlaceFromNeighbour(Tooth& previous, Tooth& tooth, double target, int outward);
  double CurrentArcPosition(const Tooth& tooth) const;
  double HalfExtent(const Tooth& tooth) const;

  int m_ArchType;
  bool m_ReservedGap = false;
  Eigen::Vector3d m_MidOrigin = Eigen::Vector3d::Zero();
  Eigen::Vector3d m_MidNormal = Eigen::Vector3d::UnitX();
  std::map<int, std::unique_ptr<Tooth>> m_Teeth;
  std::vector<Eigen::Vector3d> m_CurvePoints;
  std::unique_ptr<Curve> m_Curve;
};
