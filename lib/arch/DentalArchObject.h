#pragma once

#include <map>
#include <vector>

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
  void SetDentalArchPoints(const std::vector<CVector3d>& points) {
    m_controlPoints = points;
    m_controlPointCount = static_cast<int>(points.size());
  }
  void UpdateDentalArch(bool shrink) {
    m_lastUpdateShrink = shrink;
    ++m_updateCount;
  }
  int GetUpdateCount() const { return m_updateCount; }

  int m_controlPointCount = 0;
  std::vector<CVector3d> m_controlPoints;

 private:
  std::map<ToothID, ToothObject*> m_teeth;
  OcclusalPlaneData* m_occlusalPlaneData = nullptr;
  bool m_lastUpdateShrink = false;
  int m_updateCount = 0;
  ArchObject* m_archObject;
  ArchType m_archType;
};
