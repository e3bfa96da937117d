// Counting the stages between placements and generating every stage.
#include <algorithm>
#include <cmath>

#include <vtkMath.h>
#include <vtkNew.h>

#include "core/ConsoleLog.h"
#include "core/MeshPathUtils.h"
#include "plan/TreatmentPlanObject.h"

namespace {

constexpr double kEqualElement = 0.001;  // matrix elements closer than this are equal
constexpr double kAnyMotion = 1e-6;      // mm or degrees: any motion above this needs a stage
constexpr double kSkipStep = 1e-5;       // per-stage turn or shift at or below this is left out

// Rounds up so that no stage exceeds the pace: 1.0 at a pace of 0.25 takes 4 stages, 1.1 takes 5.
// The pace must be above 0, which GetTwoTransStepNum sees to.
int StagesFor(double amount, double pace) {
  int n = static_cast<int>(std::ceil(amount / pace));
  if (amount > kAnyMotion && n <= 0) n = 1;
  return std::max(n, 0);
}

}  // namespace

// Flattens the source into one matrix, so nothing is shared with it; null gives the identity. The
// copy stays in PostMultiply mode, so whatever is added later acts after it.
vtkSmartPointer<vtkTransform> TreatmentPlanObject::CopyOf(vtkTransform* source) {
  auto copy = vtkSmartPointer<vtkTransform>::New();
  copy->PostMultiply();
  if (source) copy->Concatenate(source->GetMatrix());
  copy->Update();
  return copy;
}

bool TreatmentPlanObject::IsTransformEqual(vtkTransform* a, vtkTransform* b) {
  return TransformsWithin(a, b, kEqualElement);
}

// Gives the motion that, applied after start, yields end: end times the inverse of start. From a
// shift of 2 to a shift of 5 along x this is a shift of 3. The matrix is complete before out is
// reset, so out may be one of the inputs.
void TreatmentPlanObject::GetRelativeTransform(vtkTransform* start, vtkTransform* end, vtkTransform* out) {
  vtkNew<vtkMatrix4x4> inverse, relative;
  start->Update();
  end->Update();
  vtkMatrix4x4::Invert(start->GetMatrix(), inverse);
  vtkMatrix4x4::Multiply4x4(end->GetMatrix(), inverse, relative);
  out->Identity();
  out->PostMultiply();
  out->Concatenate(relative);
  out->Update();
}

// VTK reports turns of up to 360 degrees. Above 180 the angle and axis are reversed: 270 about z
// becomes 90 about -z, the same pose by the shorter way.
void TreatmentPlanObject::ShorterTurn(vtkTransform* start, vtkTransform* end, double wxyz[4]) {
  vtkNew<vtkTransform> relative;
  GetRelativeTransform(start, end, relative);
  relative->GetOrientationWXYZ(wxyz);
  if (wxyz[0] > 180.0) {
    wxyz[0] = 360.0 - wxyz[0];
    for (int k = 1; k < 4; ++k) wxyz[k] = -wxyz[k];
  }
}

// Returns the larger of the counts needed for shift and turn, since both run over the same stages.
// A shift of 1.0 at pace 0.25 needs 4, a turn of 9 degrees at pace 3 needs 3, so the result is 4.
int TreatmentPlanObject::GetTwoTransStepNum(vtkTransform* start, vtkTransform* end, double degreePace, double posPace,
                                            ToothID tooth) {
  if (IsTransformEqual(start, end)) return 0;
  LOG_INFO("MSG#", "TreatmentPlanObject::GetTwoTransStepNum", "#", "start  toothid: ", tooth);
  double c[3];
  if (!ToothCentre(tooth, c)) {
    LOG_WARNING("no tooth object for ", tooth, "; counted as not moving");
    return 0;
  }
  // A pace of 0 or below gives no count (the quotient is not a number of
  // stages); such a tooth is counted at the default pace.
  if (!(posPace > 0.0) || !(degreePace > 0.0)) {
    LOG_WARNING("tooth ", tooth, " has the paces ", posPace, " and ", degreePace, "; counted at the default paces");
    if (!(posPace > 0.0)) posPace = kDefaultPosPace;
    if (!(degreePace > 0.0)) degreePace = kDefaultDegreePace;
  }
  // The shift is taken at the tooth centre, so a turn about that centre adds nothing to it.
  double p[3], q[3];
  start->TransformPoint(c, p);
  end->TransformPoint(c, q);
  const double d = std::sqrt(vtkMath::Distance2BetweenPoints(p, q));
  double wxyz[4];
  ShorterTurn(start, end, wxyz);
  return std::max(StagesFor(d, posPace), StagesFor(wxyz[0], degreePace));
}

// The tooth needing the most stages sets the count for all; each tooth's own need is kept as its
// minimumStepNum. The result is -1 without teeth and 0 when none moves. The nodes come by value,
// so the lookups below cannot add teeth to the plan's own nodes.
int TreatmentPlanObject::GetTwoNodesStepNum(NodeStru a, NodeStru b) {
  int result = -1;
  std::vector<ToothID> teeth = m_teeth;
  std::sort(teeth.begin(), teeth.end());
  for (ToothID t : teeth) {
    ToothStageInfo& stage = m_toothStages[t];
    stage.toothId = t;
    stage.minimumStepNum = 0;
    const ToothNodeInfo& from = a.teeth[t];
    const ToothNodeInfo& to = b.teeth[t];
    const int n = to.isPullOut ? 0 : GetTwoTransStepNum(from.transform, to.transform, to.degreePace, to.posPace, t);
    if (n > 0) stage.minimumStepNum += n;
    result = std::max(result, n);
  }
  return result;
}

// The count for one tooth alone, without touching the stored minimumStepNum.
int TreatmentPlanObject::GetToothTwoNodesStepNum(NodeStru a, NodeStru b, ToothID tooth) {
  const ToothNodeInfo& from = a.teeth[tooth];
  const ToothNodeInfo& to = b.teeth[tooth];
  if (to.isPullOut) return 0;
  return GetTwoTransStepNum(from.transform, to.transform, to.degreePace, to.posPace, tooth);
}

// Fills out with the shift and the turn per stage: 2 mm and 6 degrees over 4 stages give 0.5 and
// 1.5. Null means no motion or no stages, and out is then left unwritten.
double* TreatmentPlanObject::GetPosAndRotatePace(vtkTransform* start, vtkTransform* end, int n, ToothID tooth,
                                                 double out[2]) {
  if (IsTransformEqual(start, end) || n < 1) return nullptr;
  double c[3] = {0, 0, 0}, p[3], q[3];
  ToothCentre(tooth, c);
  start->TransformPoint(c, p);
  end->TransformPoint(c, q);
  double wxyz[4];
  ShorterTurn(start, end, wxyz);
  const double angle = wxyz[0] < kAnyMotion ? 0.0 : wxyz[0];
  out[0] = std::sqrt(vtkMath::Distance2BetweenPoints(p, q)) / n;
  out[1] = angle / n;
  return out;
}

int TreatmentPlanObject::GetMinimumStepNum(ToothID tooth) const {
  const auto it = m_toothStages.find(tooth);
  return it == m_toothStages.end() ? 0 : it->second.minimumStepNum;
}

// Appends n placements, the one at start not included. Each takes its share of the whole motion
// from start, not from the previous stage, so rounding does not add up: 12 degrees over 4 stages
// gives turns of 3, 6 and 9, then the end itself.
bool TreatmentPlanObject::InterpolateTransforms(vtkTransform* start, vtkTransform* end, int n,
                                                std::vector<vtkSmartPointer<vtkTransform>>& out, ToothID tooth) {
  double c[3];
  if (n <= 0 || !m_mouth || !ToothCentre(tooth, c)) return false;
  double wxyz[4];
  ShorterTurn(start, end, wxyz);
  double p[3], q[3], u[3];
  start->TransformPoint(c, p);
  end->TransformPoint(c, q);
  for (int k = 0; k < 3; ++k) u[k] = q[k] - p[k];
  // Normalize returns the length and leaves u as the direction, so d and u together describe the
  // whole shift.
  const double d = vtkMath::Normalize(u);
  const bool equal = IsTransformEqual(start, end);
  for (int i = 1; i <= n; ++i) {
    vtkSmartPointer<vtkTransform> t;
    if (equal) {
      t = CopyOf(start);
    } else if (i == n) {
      // The end itself rather than its rounded image, so that a tooth that
      // stands still after the node reads as not moving there.
      t = CopyOf(end);
    } else {
      t = vtkSmartPointer<vtkTransform>::New();
      t->PostMultiply();
      t->Concatenate(start->GetMatrix());
      if (wxyz[0] / n > kSkipStep) {
        // About the tooth centre as start places it.
        t->Translate(-p[0], -p[1], -p[2]);
        t->RotateWXYZ(i * wxyz[0] / n, wxyz[1], wxyz[2], wxyz[3]);
        t->Translate(p[0], p[1], p[2]);
      }
      if (d / n > kSkipStep) {
        const double s = i * (d / n);
        // The turn left the centre at p, so this shift moves it along a straight line towards q.
        t->Translate(s * u[0], s * u[1], s * u[2]);
      }
      t->Update();
    }
    out.push_back(t);
  }
  return true;
}

// Discards all stages and builds them again node by node. On false the stages may be half built.
// That happens when a node before the last does not cover the teeth, or when a tooth cannot be
// interpolated, which includes a stretch of 0 stages.
bool TreatmentPlanObject::GenerateStages() {
  for (auto& [id, stage] : m_toothStages) {
    stage.stageTransforms.clear();
    stage.isPullOut = 0;
  }
  m_stepNum = 0;
  if (m_nodes.empty()) return true;
  if (m_nodes.size() >= 2)
    for (std::size_t k = 0; k + 1 < m_nodes.size(); ++k)
      if (m_nodes[k].teeth.size() != m_toothStages.size()) return false;
  m_nodes[0].step = 0;
  if (m_nodes.size() == 1) return true;

  for (std::size_t k = 0; k + 1 < m_nodes.size(); ++k) {
    NodeStru& from = m_nodes[k];
    NodeStru& to = m_nodes[k + 1];
    // A local plan works out the count from the paces; otherwise the steps stored in the nodes
    // decide. From node step 4 to 7 makes 3 stages.
    const int n = m_isLocal ? GetTwoNodesStepNum(from, to) : to.step - from.step;
    m_stepNum += n;
    to.step = m_stepNum;
    for (auto& [id, stage] : m_toothStages) {
      ToothNodeInfo& start = from.teeth[id];
      ToothNodeInfo& end = to.teeth[id];
      if (start.toothId == kNoTooth) start.toothId = id;
      if (end.toothId == kNoTooth) end.toothId = id;
      stage.isPullOut = end.isPullOut;
      if (k == 0) {
        // Only the first node supplies a starting placement; each later node's start is the last
        // stage of the stretch before it.
        stage.stageTransforms[0] = CopyOf(start.transform);
      }
      if (stage.stageRangeBegin < 0) stage.stageRangeBegin = 0;
      if (stage.stageRangeEnd < 0) stage.stageRangeEnd = m_stepNum;
      std::vector<vtkSmartPointer<vtkTransform>> out;
      if (!InterpolateTransforms(start.transform, end.transform, n, out, id)) return false;
      // Stage from.step is already filled, hence the + 1: from step 4 with 3 stages, the keys are
      // 5, 6 and 7.
      for (int i = 0; i < n; ++i) stage.stageTransforms[from.step + i + 1] = out[i];
    }
  }
  return true;
}

// Opens the tooth's range to the whole plan, so it belongs after GenerateStages has set m_stepNum.
// Unknown and pulled-out teeth are left alone.
void TreatmentPlanObject::ResetSingleToothState(ToothID tooth) {
  const auto it = m_toothStages.find(tooth);
  if (it == m_toothStages.end() || it->second.isPullOut != 0) return;
  it->second.stageRangeBegin = 0;
  it->second.stageRangeEnd = m_stepNum;
}
