#pragma once

#include <map>
#include <vector>

#include "arch/DentalArchObject.h"
#include "core/OcclusalPlaneData.h"
#include "core/ArchObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"

// A jaw whose teeth stand on a known parabola in the plane y = 0 (the default
// occlusal plane, normal +Y): lateral x, forward z, front at z = 20. Feature
// point 0 and the incisal edge middle point are the tooth's parabola point;
// the long axis exists and the key point map is empty.
struct ArchTeethFixture {
  explicit ArchTeethFixture(ArchType arch, std::vector<ToothID> ids = {}) : jaw(arch) {
    dental = jaw.GetDentalArchObject();
    dental->SetOcclusalPlaneData(&plane);
    if (ids.empty()) ids = GetToothIDsOfArch(arch);
    for (ToothID id : ids) Add(id, Position(id));
  }

  // Position 0-15 in ToothID order along the parabola.
  static CVector3d Position(ToothID id) {
    const int i = id <= 16 ? id - 1 : id - 17;
    const double x = -26 + 52.0 * i / 15;
    return CVector3d(x, 0, 20 - 0.06 * x * x);
  }

  ToothFeatureObject* Add(ToothID id, const CVector3d& at) {
    ToothObject* tooth = jaw.CreateToothObject(id);
    ToothFeatureObject* feature = tooth->GetToothFeatureObject();
    const CVector3d points[3] = {at, at + CVector3d(0, 1, 0), at};
    feature->SetPoint(points);
    feature->SetToothEdgeMiddlePoint(at);
    feature->SetIsToothLongAxisExist(true);
    dental->SetTooth(id, tooth);
    return feature;
  }

  ToothFeatureObject* Feature(ToothID id) { return dental->GetToothObject(id)->GetToothFeatureObject(); }

  ArchObject jaw;
  OcclusalPlaneData plane;
  DentalArchObject* dental = nullptr;
};
