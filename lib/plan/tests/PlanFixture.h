#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <vtkMatrix4x4.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "korvel/CVector3d.h"
#include "plan/TreatmentPlanObject.h"

namespace plan_test {

// The upper jaw of the synthetic case holds these 14 teeth; tooth 9 is missing.
std::vector<ToothID> UpperTeeth();
// A few lower teeth, for the rows that need both plans.
std::vector<ToothID> LowerTeeth();
constexpr ToothID kMissingTooth = 9;

// A rigid motion of a tooth, taken about its frame origin as it stands now:
// a turn of `degrees` about `axis`, then a shift.
struct ToothMotion {
  double degrees = 0.0;
  CVector3d axis{0, 0, 1};
  CVector3d shift;
};

std::array<double, 16> Elements(vtkMatrix4x4* m);
// The tooth's frame origin mapped by the matrix.
CVector3d Placed(vtkMatrix4x4* m, const CVector3d& local);
// Angle (degrees) of the rotation part of b * a^-1.
double TurnBetween(vtkMatrix4x4* a, vtkMatrix4x4* b);

// Resets the plan to two nodes, the teeth as they stand and then with the
// tooth moved `mm` along x, and generates its stages; the tooth stands where
// it stood afterwards.
void MakeShiftPlan(TreatmentPlanObject& plan, ToothObject* tooth, double mm);

// Both plans of the synthetic case, wired to its mouth and reset; no window.
class PlanTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ToothObject* Tooth(ToothID id) { return mouth->GetToothObject(id); }
  CoordinateSystem* Frame(ToothID id) { return Tooth(id)->GetCoordinateSystem(); }
  // The origin of the tooth's frame in its own coordinates.
  CVector3d Centre(ToothID id) { return Frame(id)->GetPoint(ROTATE_CENTER_ORIGIN); }
  // Applies the motion to the tooth's current placement.
  void Move(ToothID id, const ToothMotion& motion);
  // The placement the motion gives from the tooth's current one.
  vtkSmartPointer<vtkTransform> Moved(ToothID id, const ToothMotion& motion);
  vtkMatrix4x4* FrameMatrix(ToothID id) { return Frame(id)->GetMatrix(); }
  // Adds node 0 at identity (first call) and a node of the current placements.
  void AddNodeOfCurrentPlacements(TreatmentPlanObject& p) { p.AddNode(); }
  // A plan whose nodes are reached by the motions, node by node (node 0: the
  // identity); stages generated.
  void BuildPlan(TreatmentPlanObject& p, const std::vector<std::map<ToothID, ToothMotion>>& nodes);

  std::string root;
  MolvraData data;
  MouthObject* mouth = nullptr;
  std::unique_ptr<TreatmentPlanObject> upper;
  std::unique_ptr<TreatmentPlanObject> lower;
};

}  // namespace plan_test
