#pragma once

#include <map>
#include <vector>

#include <vtkPlane.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

class ArchObject;
class ToothObject;
class OcclusalPlaneData;

// Arch form shown for a jaw: the three standard forms or the personal arch.
using DentalArchType = int;
constexpr DentalArchType kNoDentalArch = -1;
constexpr DentalArchType kTaperedDentalArch = 0;
constexpr DentalArchType kOvalDentalArch = 1;
constexpr DentalArchType kSquareDentalArch = 2;
constexpr DentalArchType kPersonalDentalArch = 3;

// The dental arch of one jaw: ordered control points, the personal curve
// through them, a frozen reference copy, the standard forms, the arch and
// midline planes and the jaw's teeth. The curves are shared with whoever
// shows them: every change deep-copies into the same poly data. They are
// plain polylines filled on the GUI thread, and every query is a linear scan,
// so alignment may read a jaw's current curve from its own worker thread.
class MOLVRALIB_API DentalArchObject {
 public:
  static constexpr int kPersonalCurveSamples = 500;
  static constexpr int kStandardCurveSamples = 300;

  explicit DentalArchObject(ArchObject* arch);
  ~DentalArchObject();
  DentalArchObject(const DentalArchObject&) = delete;
  DentalArchObject& operator=(const DentalArchObject&) = delete;

  ArchObject* GetArchObject() const { return m_ArchObject; }
  ArchType GetArchType() const { return m_ArchType; }

  void SetTooth(ToothID id, ToothObject* tooth) { m_TeethMap[id] = tooth; }
  // Null when the id is not in the map.
  ToothObject* GetToothObject(ToothID id) const;
  const std::map<ToothID, ToothObject*>& GetTeeth() const { return m_TeethMap; }
  void SetOcclusalPlaneData(OcclusalPlaneData* data) { m_OcclusalPlaneData = data; }
  void SetDentalArchType(DentalArchType type) { m_DentalArchType = type; }
  DentalArchType GetDentalArchType() const { return m_DentalArchType; }

  // Control points and curves.
  // Replaces the control points, rebuilds the personal curve in place and
  // the midline plane. An empty list is ignored.
  void SetDentalArchPoints(const std::vector<CVector3d>& points);
  // Appends the control points in use; the vector is not cleared first.
  void GetDentalArchPoints(std::vector<CVector3d>& points) const;
  // Overwrites one point (ignored out of range); the curve is not rebuilt.
  void SetDentalArchPoint(CVector3d point, int index);
  void RebuildPersonalCurve();
  // 500 points along the spline through the control points in use; empty
  // without control points.
  vtkSmartPointer<vtkPolyData> CreateArchCurve() const;
  // Shared, not copied: the reference curve (true) or the personal one.
  vtkSmartPointer<vtkPolyData> GetArchCurve(bool reference) const {
    return reference ? m_ReferenceArchCurve : m_DentalArchCurve;
  }
  // The personal curve for the personal type, the standard one otherwise.
  vtkSmartPointer<vtkPolyData> GetCurrentArchCurve() const {
    return m_DentalArchType == kPersonalDentalArch ? m_DentalArchCurve : m_StandardArchCurve;
  }
  bool IsDentalArchGenerated() const { return m_DentalArchPointCount > 3; }
  // The reference curve becomes a copy of the personal one.
  void FreezeReferenceCurve();

  // The arch plane (null until fitted or generated) and the midline plane
  // (null until control points are set); shared, not copied.
  vtkSmartPointer<vtkPlane> GetArchPlane() const { return m_ArchPlane; }
  vtkSmartPointer<vtkPlane> GetMidPlane() const { return m_MidPlane; }

  // Queries on the curves: (0, 0, 0) or 0 on an empty curve.
  CVector3d GetClosestArchPoint(CVector3d point) const;
  // Unit direction of the reference (true) or personal curve near the point
  // projected onto the occlusal plane, from two samples before to two after
  // the closest one (clamped at the ends), so it runs from the first control
  // point towards the last. (0, 0, 0) when the curve has too few samples there.
  CVector3d GetArchDirectionAtPoint(CVector3d point, bool reference) const;
  void GetArchDirectionAtPoint(CVector3d point, CVector3d& direction, bool reference) const {
    direction = GetArchDirectionAtPoint(point, reference);
  }
  // Length along the curve between its samples closest to a and to b.
  double GetReferenceArchLength(CVector3d a, CVector3d b) const;
  double GetPersonalArchLength(CVector3d a, CVector3d b) const;

  // Generation and fitting from the teeth.
  // Generates the arch (initial: from the stored features, narrowed, and the
  // reference curve frozen). Nothing without teeth.
  void UpdateDentalArch(bool initial);
  // False, with arch and plane unchanged, when the teeth give too few points.
  bool GenerateDentalArch(bool initial);
  // The arch plane through the premolars and first molars, oriented per jaw.
  void FitOcclusalPlane();
  // Widens (delta > 0) or narrows the arch laterally by delta mm between its ends.
  void ScalePersonalArch(double delta);
  // Turns the service's arch points (in place) to face this jaw's teeth.
  void SetDentalArchFromAI(std::vector<CVector3d>& points) const;
  void SetArchPlane(vtkSmartPointer<vtkPlane> plane);
  void ProjectControlPointsOnOcclusalPlane();
  // A two-point arch gains four points towards the back on the occlusal plane.
  void ExtendTwoPointArch();
  // With five or more control points: points 0 and 4 go 25 mm beyond the
  // premolars towards the first complete molar pair (with its neighbour pair
  // towards the front), all on the plane. False, points unchanged, without
  // such pairs.
  bool ExtendArchEnds(vtkPlane* plane);
  // Midpoint of the first edge end points of the first complete molar pair,
  // projected onto the plane; false (and the point unchanged) without a pair.
  bool GetMolarMidpoint(ArchType arch, vtkPlane* plane, CVector3d& midpoint) const;
  // With the pairs of ExtendArchEnds: the circle in the plane centred
  // between the front pair through the given point; control point 2 moves to
  // where the in-plane perpendicular to the front pair, forwards, meets it.
  // False, points unchanged, without the pairs or with fewer than three points.
  bool AdjustArchToCircle(ArchType arch, vtkPlane* plane, const CVector3d& point);
  // 360 points at 1-degree steps on the circle in the plane, projected onto it.
  static vtkSmartPointer<vtkPolyData> CreateCirclePolyData(const CVector3d& centre, double radius, vtkPlane* plane);
  // For a nine-point arch (points projected onto the occlusal plane in
  // place): one polyline of the side spline through points 7, 0, 5, 1, a
  // Hermite front segment from 1 to 3 that passes within 1 of point 2, and
  // the side spline through 3, 6, 4, 8, each sampled every 0.01 of its
  // parameter. Empty for any other count.
  vtkSmartPointer<vtkPolyData> BuildSegmentedArchCurve();
  // The Hermite segment from a to b with end tangents ta and tb, sampled
  // every 0.01 of its parameter (101 points).
  static std::vector<CVector3d> FitHermiteSegment(const CVector3d& a, const CVector3d& b, const CVector3d& ta,
                                                  const CVector3d& tb);
  // Side 1: point 1 becomes the mirror of point 3 across the line a-b;
  // side 2 the other way round; other sides do nothing.
  void MirrorControlPoint(int side, const CVector3d& a, const CVector3d& b);

  // Standard forms, built once per type, placed on the teeth and cached.
  // A new entry writes its placement's front point and forward direction to
  // the arguments; without a molar or front pair the curve is empty and
  // nothing is cached. Types outside 0..2 return the curve untouched.
  vtkSmartPointer<vtkPolyData> GetStandardDentalArch(int type, CVector3d& front, CVector3d& forward);
  // One width step of the shown standard form, from its cache entry.
  void ScaleStandardArch(double delta);
  // The template curve of the type into the cache, not placed; null for other types.
  vtkSmartPointer<vtkPolyData> BuildStandardArch(int type);
  vtkSmartPointer<vtkPolyData> BuildTaperedArch();
  vtkSmartPointer<vtkPolyData> BuildOvalArch();
  vtkSmartPointer<vtkPolyData> BuildSquareArch();
  // False (curve untouched) without a molar or front pair.
  bool PlaceStandardArch(vtkPolyData* curve, CVector3d& front, CVector3d& forward);
  void FitStandardArchToMolars();
  CVector3d GetStandardForward() const { return m_StandardForward; }
  CVector3d GetStandardLateral() const { return m_StandardLateral; }
  CVector3d GetStandardFront() const { return m_StandardFront; }

  // How often the arch was asked to refit to the teeth.
  int GetUpdateCount() const { return m_updateCount; }

  // The case reader reads and writes these directly.
  std::vector<CVector3d> m_DentalArchPoints;
  int m_DentalArchPointCount = 0;

 private:
  vtkSmartPointer<vtkPolyData> BuildTemplate(DentalArchType type, const double (*xy)[2], int count);
  // Incisal edge middle points of the first complete pair, searched distally
  // from (first, second); false when there is none.
  bool FindEdgePair(ToothID first, ToothID second, int step, CVector3d& a, CVector3d& b) const;
  bool OrientArchPlane(vtkPlane* plane) const;
  CVector3d OcclusalNormal() const;
  CVector3d OcclusalOrigin() const;

  ArchObject* m_ArchObject;
  OcclusalPlaneData* m_OcclusalPlaneData = nullptr;
  ArchType m_ArchType;
  vtkSmartPointer<vtkPolyData> m_DentalArchCurve = vtkSmartPointer<vtkPolyData>::New();
  vtkSmartPointer<vtkPolyData> m_ReferenceArchCurve = vtkSmartPointer<vtkPolyData>::New();
  std::map<ToothID, ToothObject*> m_TeethMap;
  CVector3d m_StandardForward, m_StandardLateral, m_StandardFront;
  float m_delta = 0.0f;
  DentalArchType m_DentalArchType = kNoDentalArch;
  std::map<DentalArchType, vtkSmartPointer<vtkPolyData>> m_StandardArchCache;
  vtkSmartPointer<vtkPolyData> m_StandardArchCurve = vtkSmartPointer<vtkPolyData>::New();
  vtkSmartPointer<vtkPlane> m_ArchPlane;
  vtkSmartPointer<vtkPlane> m_MidPlane;
  int m_updateCount = 0;
};
