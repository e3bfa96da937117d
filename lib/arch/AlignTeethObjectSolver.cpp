// The alignment's solver: the run along the arch and the incisal relationship.
#include "arch/AlignTeethObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkParametricSpline.h>
#include <vtkMatrix4x4.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTransformFilter.h>

#include "anatomy/GingivaObject.h"
#include "arch/AlignTeethHelpers.h"
#include "arch/DentalArchObject.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/SamePose.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "core/WorkerPool.h"
#include "korvel/AlignTeeth.h"
#include "korvel/CClosestPairParts.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CPolydataMethods.h"
#include "korvel/CTransformAssistant.h"

using align_teeth::ArchReference;
using align_teeth::Finite;
using align_teeth::IsFixed;
using align_teeth::KeyPointName;

// ---------------------------------------------------------------------------
// The solver run.

bool AlignTeethObject::AlignArchTeeth(int jaw, bool reservedGap) {
  MouthObject* mouth = Mouth();
  if (!mouth || (jaw != 0 && jaw != 1)) return false;
  // Jaw 0 looks up ids 8 and 9, jaw 1 ids 24 and 25. One of the pair is enough to go on. No tooth
  // moves before the last loop, so each false return leaves the poses as they were.
  ToothObject* central1 = mouth->GetToothObject(16 * jaw + 8);
  ToothObject* central2 = mouth->GetToothObject(16 * jaw + 9);
  if (!central1 && !central2) return false;
  if (central1 && central2 && central1->GetIsPullOut() && central2->GetIsPullOut()) return false;

  AlignTeeth solver(jaw);
  solver.SetMidPlane(m_MidPlanes[jaw]);
  // Reserved spaces become contact values only once the whole jaw is known to work.
  std::map<int, double> spaces;
  const std::vector<ToothID>& ids = GetToothIDsOfArch(jaw);
  for (ToothID id : ids) {
    ToothObject* tooth = mouth->GetToothObject(id);
    ToothFeatureObject* feature = mouth->GetToothFeatureObject(id);
    if (!tooth || !feature) continue;
    const int fdi = ToothIDToFDI(id);
    const int pos = fdi % 10;
    const int quadrant = fdi / 10;
    CVector3d origin, axis1, axis2, axis3;
    tooth->GetCoordinateSystem()->GetFrame(origin, axis1, axis2, axis3);

    std::map<std::string, CVector3d> points;
    const auto& keys = feature->GetKeyPoints();
    // The picked key points count only as a full set: two for positions 1 to 3, four for 4 and 5,
    // six from 6 on, with numbers 1 and 2 among them. Any other set is ignored as a whole and the
    // points are derived from the edge instead.
    const std::size_t expected = pos <= 3 ? 2 : (pos <= 5 ? 4 : 6);
    if (keys.size() == expected && keys.count(1) && keys.count(2)) {
      for (const auto& key : keys)
        if (const char* name = KeyPointName(key.first)) points[name] = key.second;
    } else {
      // The derived points need the long axis. One tooth without it gives up the whole jaw, not
      // just that tooth.
      if (!feature->GetIsToothLongAxisExist()) {
        LOG_WARNING("tooth ", id, " has neither its key points nor a long axis; jaw ", jaw, " is not aligned");
        return false;
      }
      const double w = tooth->GetToothWidth();
      const CVector3d e = feature->GetToothEdgeDirection();
      const CVector3d p = feature->GetPoint(0);
      // The two ends lie 0.3 widths to either side of the edge point, so with a unit direction and
      // a width of 10 they are 3 from it and 6 apart.
      CVector3d a = p - e * (0.3 * w), b = p + e * (0.3 * w);
      vtkPointLocator* locator = tooth->GetCrownPointLocator();
      vtkPolyData* crown = tooth->GetCrownPolyData();
      // Moves a point to the closest crown vertex, or leaves it alone when there is no crown to
      // search. The found id indexes the crown's points, so the locator has to be built over that
      // same mesh.
      auto nearest = [&](CVector3d& q) {
        if (!locator || !crown || crown->GetNumberOfPoints() == 0) return;
        double x[3] = {q[0], q[1], q[2]};
        const vtkIdType k = locator->FindClosestPoint(x);
        if (k >= 0) q = CVector3d(crown->GetPoint(k));
      };
      if (pos >= 6) {
        nearest(a);
        nearest(b);
      }
      // The edge direction is taken to run towards the mesio side in quadrants 1 and 3 and away
      // from it in 2 and 4. FDI 11 therefore takes b as mesio, FDI 21 takes a.
      const bool firstSide = quadrant == 1 || quadrant == 3;
      const CVector3d mesio = firstSide ? b : a, distant = firstSide ? a : b;
      if (pos <= 5) {
        points["mesio"] = mesio;
        points["distant"] = distant;
        if (pos >= 4) points["lip"] = (a + b) * 0.5;
      } else {
        points["mesio_lip"] = mesio;
        points["distant_lip"] = distant;
      }
    }
    if (pos == 3 && points.count("mesio") && points.count("distant")) {
      // The search starts one unit along axis3 from the middle of the two points, so the vertex
      // found lies near that raised position. Without a crown the raised point itself is used.
      CVector3d centre = (points["mesio"] + points["distant"]) * 0.5 + axis3;
      vtkPointLocator* locator = tooth->GetCrownPointLocator();
      vtkPolyData* crown = tooth->GetCrownPolyData();
      if (locator && crown && crown->GetNumberOfPoints() > 0) {
        double x[3] = {centre[0], centre[1], centre[2]};
        const vtkIdType k = locator->FindClosestPoint(x);
        if (k >= 0) centre = CVector3d(crown->GetPoint(k));
      }
      points["incisal_center"] = centre;
    }
    points["facc"] = feature->GetToothFACCDirection();
    CVector3d reference;
    if (ArchReference(feature, reference))
      points["arch_reference"] = reference;
    else if (points.count("mesio") && points.count("distant"))
      points["arch_reference"] = (points["mesio"] + points["distant"]) * 0.5;
    else if (points.count("mesio_lip") && points.count("distant_lip"))
      points["arch_reference"] = (points["mesio_lip"] + points["distant_lip"]) * 0.5;

    // The width is set before the extraction check, so the solver knows the width of an extracted
    // tooth but gets no mesh, key points or frame for it.
    solver.SetToothWidth(fdi, tooth->GetToothWidth());
    if (tooth->GetIsPullOut()) continue;
    solver.SetToothPolyData(fdi, tooth->GetCrownPolyData(), tooth->GetCoordinateSystem()->GetTransform(),
                            IsFixed(tooth));
    solver.SetKeyPoints(fdi, points);
    if (reservedGap) {
      ToothObject* next = mouth->GetNextTooth(id, true);
      double space = 0;
      // A gap shows as a jump in the ids: with tooth 4 followed by 7, the ids 5 and 6 lie between
      // and their widths are added up.
      if (next && next->GetToothID() > id + 1) {
        for (ToothID between = id + 1; between < next->GetToothID(); ++between) {
          // Each id in the gap counts with its own width if the tooth object still exists, else
          // with that of its mirror tooth, else with 8.0. An own width of 7.1 and one id with
          // neither give 15.1.
          if (ToothObject* inGap = mouth->GetToothObject(between)) {
            space += inGap->GetToothWidth();
          } else if (ToothObject* mirror = mouth->GetToothObject(GetMirrorToothID(between))) {
            space += mirror->GetToothWidth();
          } else {
            space += 8.0;
          }
        }
        // Only real gaps are collected. A tooth without one passes 0 to the solver, and its stored
        // contact value is kept.
        spaces[id] = space;
      }
      solver.SetToothIprVaue(fdi, space);
    } else {
      // Both jaws can run at the same time and share the contact values, so reads and writes of
      // the map take the mutex.
      std::lock_guard<std::mutex> lock(m_Mutex);
      auto value = m_ContactValues.find(id);
      if (value != m_ContactValues.end()) solver.SetToothIprVaue(fdi, value->second);
    }
    solver.SetToothCoordinate(fdi, origin, axis1, axis2, axis3);
  }
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const auto& space : spaces) m_ContactValues[space.first] = space.second;
  }

  solver.SetReservedGap(reservedGap);
  solver.SetDentalArchCurve(mouth->GetArchObject(jaw)->GetDentalArchObject()->GetCurrentArchCurve());
  // The solver needs the teeth, the gap mode and the arch curve before this call; the poses are
  // read from it afterwards.
  solver.CalculateArrange();

  for (ToothID id : ids) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth || tooth->GetIsPullOut()) continue;
    vtkSmartPointer<vtkTransform> pose = solver.GetToothNewTransform(ToothIDToFDI(id));
    if (!pose) continue;  // never handed over: stays where it is
    // A bad result is dropped for this tooth alone, and the rest of the jaw still takes its new
    // poses.
    if (!Finite(pose->GetMatrix())) {
      LOG_WARNING("tooth ", id, ": the arrangement gave a non-finite pose; the tooth stays");
      continue;
    }
    CoordinateSystem* frame = tooth->GetCoordinateSystem();
    // Only teeth that really move are announced (a fixed tooth comes back as
    // it was, or within a round-off).
    if (IsSamePose(frame->GetTransform()->GetMatrix(), pose->GetMatrix())) continue;
    // The solver returns a complete pose, not a step from the current one, so the old transform is
    // cleared before the new matrix is set.
    frame->ResetTransform();
    frame->SetMatrix(pose->GetMatrix());
    frame->UpdateTransform();
    AddToMoveRecord(id);
  }
  return true;
}

// Jaw 0 or 1 runs on the calling thread; 2 means both jaws, each on its own thread. The call
// blocks until the work is done.
bool AlignTeethObject::AlignTeethInThreads(int jaw, bool reservedGap) {
  if (jaw == 0 || jaw == 1) return AlignArchTeeth(jaw, reservedGap);
  if (jaw != 2) return false;
  // Each thread writes only its own element, and both are read after the joins, so the array needs
  // no lock.
  bool result[2] = {false, false};
  std::thread upper([&] { result[0] = AlignArchTeeth(0, reservedGap); });
  std::thread lower;
  try {
    lower = std::thread([&] { result[1] = AlignArchTeeth(1, reservedGap); });
  } catch (...) {
    // If the second thread cannot start, the first must still be joined: destroying a joinable
    // std::thread ends the program, and its lambda refers to locals of this call.
    upper.join();
    throw;
  }
  upper.join();
  lower.join();
  // True only if both jaws succeeded. A jaw that was aligned keeps its new poses even when the
  // other one failed.
  return result[0] && result[1];
}

// ---------------------------------------------------------------------------
// Incisal relationship.

bool AlignTeethObject::SetOverjetOverbite(double overjet, double overbite) {
  MouthObject* mouth = Mouth();
  if (!mouth) return false;
  // Takes the first central incisor, or its neighbour when that one is missing or extracted.
  auto usable = [mouth](ToothID a, ToothID b) -> ToothObject* {
    ToothObject* tooth = mouth->GetToothObject(a);
    if (tooth && !tooth->GetIsPullOut()) return tooth;
    tooth = mouth->GetToothObject(b);
    return tooth && !tooth->GetIsPullOut() ? tooth : nullptr;
  };
  ToothObject* upper = usable(8, 9);
  ToothObject* lower = usable(24, 25);
  if (!upper || !lower) return false;
  // The reference is the middle of key points 1 and 2, or of the edge when either is missing,
  // carried through the tooth's current pose so that it is measured where the tooth now stands.
  auto reference = [](ToothObject* tooth) {
    ToothFeatureObject* feature = tooth->GetToothFeatureObject();
    const auto& keys = feature->GetKeyPoints();
    auto k1 = keys.find(1), k2 = keys.find(2);
    const CVector3d point =
        k1 != keys.end() && k2 != keys.end() ? (k1->second + k2->second) * 0.5 : feature->GetToothEdgeMiddlePoint();
    CVector3d placed;
    tooth->GetCoordinateSystem()->TransformPoint(point, placed);
    return placed;
  };
  const CVector3d u = reference(upper), l = reference(lower);
  if (IsFixed(upper) && IsFixed(lower)) return false;
  // With both references free each jaw takes half of the correction, and the halves add up to the
  // whole. Next to a fixed reference the opposite jaw takes all of it.
  const double kUpper = IsFixed(lower) ? 1.0 : 0.5;  // upper teeth move by the lower reference's state
  const double kLower = IsFixed(upper) ? 1.0 : 0.5;
  auto moveJaw = [&](int jaw, const CVector3d& by) {
    const std::vector<ToothID>& list = GetToothIDsOfArch(jaw);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      ToothObject* tooth = mouth->GetToothObject(*it);
      if (IsFree(tooth)) TranslateTooth(tooth, by);
    }
  };
  // The present overbite is the lower y minus the upper y. For a target of 2 with 1 present,
  // vertical is 1: the upper teeth go down 0.5, the lower ones up 0.5, and the difference becomes
  // 2.
  const double vertical = overbite - (l[1] - u[1]);
  if (std::abs(vertical) > 0.0001) {
    moveJaw(0, CVector3d(0, -vertical * kUpper, 0));
    moveJaw(1, CVector3d(0, vertical * kLower, 0));
  }
  // The references need no second measurement, since the vertical step changes only y and this one
  // compares z. For a target of 2 with 3 present, horizontal is -1, so the upper teeth move by
  // -0.5 in z and the lower ones by 0.5.
  const double horizontal = overjet - (u[2] - l[2]);
  if (std::abs(horizontal) > 0.0001) {
    moveJaw(0, CVector3d(0, 0, horizontal * kUpper));
    moveJaw(1, CVector3d(0, 0, -horizontal * kLower));
  }
  return true;
}
