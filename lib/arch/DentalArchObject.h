#pragma once

#include <map>
#include <vector>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

class ArchObject;
class ToothObject;
class OcclusalPlaneData;

// The dental arch curve of one jaw. So far only what the jaw object needs; the
// curve, its control points and fitting come with the dental-arch work.
class MOLVRALIB_API DentalArchObject {
 public:
  explicit DentalArchObject(ArchObject* arch);
  ~DentalArchObject();
  DentalArchObject(const DentalArchObject&) = delete;
  DentalArchObject& operator=(const DentalArchObject&) = delete;

  ArchObject* GetArchObject() const { return m_archObject; }
  ArchType GetArchType() const { return m_archType; }

  // What the case model's dental-arch file reader drives. The fitting itself
  // comes with the dental-arch work: so far these only keep what they are given.
  void SetTooth(ToothID id, ToothObject* tooth) { m_teeth[id] = tooth; }
  const std::map<ToothID, ToothObject*>& GetTeeth() const { return m_teeth; }
  void SetOcclusalPlaneData(OcclusalPlaneData* data) { m_occlusalPlaneData = data; }
  void FitOcclusalPlane() {}
  // Replaces the control points and rebuilds the personal curve in place
  // (actors showing it keep their poly data).
  void SetDentalArchPoints(const std::vector<CVector3d>& points);
  // With the flag set the reference curve becomes a copy of the personal one.
  void UpdateDentalArch(bool shrink);
  int GetUpdateCount() const { return m_updateCount; }

  // 500 points along the spline through the control points in use; empty
  // without control points.
  vtkSmartPointer<vtkPolyData> CreateArchCurve() const;
  // Shared, not copied: the reference curve (true) or the personal one.
  vtkSmartPointer<vtkPolyData> GetArchCurve(bool reference) const {
    return reference ? m_referenceArchCurve : m_dentalArchCurve;
  }
  // Unit direction of the reference (true) or personal curve near the point
  // projected onto the occlusal plane, from two samples before to two after
  // the closest one (clamped at the ends), so it runs from the first control
  // point towards the last. (0, 0, 0) when the curve has too few samples there.
  CVector3d GetArchDirectionAtPoint(CVector3d point, bool reference) const;

  int m_controlPointCount = 0;
  std::vector<CVector3d> m_controlPoints;

 private:
  std::map<ToothID, ToothObject*> m_teeth;
  OcclusalPlaneData* m_occlusalPlaneData = nullptr;
  vtkSmartPointer<vtkPolyData> m_dentalArchCurve = vtkSmartPointer<vtkPolyData>::New();
  vtkSmartPointer<vtkPolyData> m_referenceArchCurve = vtkSmartPointer<vtkPolyData>::New();
  bool m_lastUpdateShrink = false;
  int m_updateCount = 0;
  ArchObject* m_archObject;
  ArchType m_archType;
};
