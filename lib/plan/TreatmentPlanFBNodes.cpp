// Editing key stages: the moved teeth of an add or edit, their paces, the
// confirmation into the jaw's plan, node removal and the whole plans made
// from the current placements.
#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "anatomy/PonticTeethObject.h"
#include "attachment/SetIprFB.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "movement/MoveToothFB.h"
#include "plan/AutoTreatmentPlanGenerator.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanObject.h"

namespace {

// Paces of a reference-step add whose paces cannot be computed.
constexpr double kFallbackPosPace = 0.02;
constexpr double kFallbackDegreePace = 0.2;

// Leaves the transform unset. Entries of m_paceMap carry paces only, while AddToEditTeethList adds
// the placement for teeth of the edit.
ToothPaceInfo PaceEntry(ToothID tooth, double posPace, double degreePace) {
  ToothPaceInfo entry;
  entry.toothId = tooth;
  entry.posPace = posPace;
  entry.degreePace = degreePace;
  return entry;
}

// SetMatrix copies the elements, so an edit entry keeps the placement of this moment even if the
// tooth moves on. Without a tooth or coordinate system the result is the identity.
vtkSmartPointer<vtkTransform> CopyOfPlacement(ToothObject* tooth) {
  auto copy = vtkSmartPointer<vtkTransform>::New();
  copy->PostMultiply();
  if (tooth && tooth->GetCoordinateSystem()) copy->SetMatrix(tooth->GetCoordinateSystem()->GetMatrix());
  return copy;
}

// Whether the name holds no plan file of the plan's jaw yet.
bool NameFreeFor(const std::map<std::string, std::string>& table, const TreatmentPlanObject& plan,
                 const std::string& name) {
  const auto entry = table.find(name);
  if (entry == table.end()) return true;
  const std::string folder = plan.GetTreatmentFolder();
  // Without a folder or a proper base name there is no file that could clash.
  if (folder.empty() || !TreatmentPlanObject::IsPlanBaseName(entry->second)) return true;
  std::error_code ec;
  // The error code keeps exists from throwing. A path that cannot be checked gives false and so
  // counts as free.
  return !std::filesystem::exists(std::filesystem::u8path(folder + plan.GenerateTreatmentFileName(entry->second)), ec);
}

// The name for a new plan of the plan's jaw: the wanted one when it holds no
// other plan's file of that jaw (the plan the jaw shows is replaced, as
// asked), else the first name numbered on from it ("plan3", "plan4", ...)
// that no plan holds. The strip's name may be left from before another plan
// was opened.
std::string NewPlanName(const std::map<std::string, std::string>& table, const TreatmentPlanObject& plan,
                        const std::string& wanted) {
  if (wanted.empty() || NameFreeFor(table, plan, wanted)) return wanted;
  // The lookup with at cannot throw: a name the table does not know was already returned as free
  // above.
  if (plan.GetStepNum() > 0 && plan.GetTreatmentName() == table.at(wanted)) return wanted;
  // Splits off the trailing digits. "plan3" gives the base "plan" and the number 3, so the first
  // try is "plan4"; "draft" has no digits, starts from 1 and tries "draft2".
  std::size_t digits = wanted.size();
  while (digits > 0 && wanted[digits - 1] >= '0' && wanted[digits - 1] <= '9') --digits;
  const std::string base = wanted.substr(0, digits);
  long long number = 1;
  // Fewer than ten digits fit a long long with room to count on. A longer tail is cut off as well,
  // but the count then starts from 1.
  if (digits < wanted.size() && wanted.size() - digits < 10) number = std::stoll(wanted.substr(digits));
  std::string name;
  // Candidates are checked against the table alone, so a name that either jaw uses is passed over
  // even if this jaw has no file under it.
  do {
    name = base + std::to_string(++number);
  } while (table.count(name));
  LOG_NOTICE("the plan name ", wanted, " holds another plan of this jaw: the new plan is named ", name);
  return name;
}

}  // namespace

// Without case data both jaws count as visible, so editing is not blocked.
bool TreatmentPlanFB::VisibleArchAllows(ArchType arch) const {
  const ArchType visible = m_molvraData ? m_molvraData->GetVisibleArch() : kBothArch;
  return visible == kBothArch || visible == arch;
}

// Switches the pontics without touching m_isShowPonticTeeth, so an edit can hide them for a while
// and the user's choice survives for confirm or cancel.
void TreatmentPlanFB::ShowPonticsOfJaw(ArchType arch, bool show) {
  if (!m_molvraData) return;
  for (ArchType jaw : {kUpperArch, kLowerArch})
    if (arch == jaw || arch == kBothArch)
      if (PonticTeethObject* pontics = m_molvraData->GetPonticTeethObject(jaw)) pontics->SetIsShowPonticTeeth(show);
}

// Sends one of two notifications: by reference step, the recomputed step goes out through
// GetReferenceStep; otherwise only the fact that the plan changed.
void TreatmentPlanFB::SendEditChanged() {
  if (m_paceType == TREATMENT_PACE_BY_REFERENCE_STEP) {
    GetReferenceStep(m_referenceStepInfo);
    LOG_INFO("step", m_referenceStepInfo.step);
  } else {
    NotifyObserver(SC_TREATMENT_PLAN_CHANGED, nullptr);
  }
}

// Begins adding a node at the given stage. m_editState is 0 while adding, 1 while editing a node
// and -1 when no edit is open. It is set last, so a refused start leaves it as it was.
bool TreatmentPlanFB::StartAddNode(ArchType arch, int step) {
  if (!IsJaw(arch)) return false;
  ShowPonticsOfJaw(arch, false);
  if (!VisibleArchAllows(arch)) return false;
  WirePlans();
  // FinishEditNode inserts the node at this remembered stage, not at one passed to it.
  m_currentStep[arch] = step;
  m_editArch = arch;
  const int node = IsNode(arch, step);
  // On a stage that is already a node, that node is both the edited and the previous one. Between
  // nodes, the previous one is looked up from the stage.
  if (node >= 0) {
    m_editNodeIndex = node;
    m_previousNodeIndex = node;
  } else {
    m_previousNodeIndex = m_plans[arch]->GetNodeIndexOfStep(step, false);
  }
  auto* move = m_functionBlockManager
                   ? dynamic_cast<MoveToothFB*>(m_functionBlockManager->GetFunctionBlock(FB_MOVE_TOOTH))
                   : nullptr;
  const ToothID selected = move ? move->GetSelectedToothId() : kNoTooth;
  if (selected != kNoTooth) {
    // Teeth 1 to 16 are upper and 17 to 32 lower, so a selected tooth 17 stops an upper add.
    if ((arch == kUpperArch && selected > 16) || (arch == kLowerArch && selected <= 16)) {
      LOG_INFO("The tooth does not match treatment plan type");
      return false;
    }
    move->CalculateToothMoveInfo(selected, true);
  }
  m_editState = 0;
  SendEditChanged();
  return true;
}

// Begins changing an existing node. Unlike StartAddNode it does not set the jaw's current stage,
// because the later update goes by node index.
bool TreatmentPlanFB::StartEditNode(ArchType arch, int nodeIndex) {
  if (!IsJaw(arch) || !VisibleArchAllows(arch)) return false;
  WirePlans();
  m_editArch = arch;
  m_editNodeIndex = nodeIndex;
  // Node 0 has nothing before it, so the previous index is left as it is.
  if (nodeIndex != 0) m_previousNodeIndex = nodeIndex - 1;
  m_editState = 1;
  LOG_INFO("node index:", nodeIndex);
  SendEditChanged();
  return true;
}

void TreatmentPlanFB::OnTeethMove(const std::vector<ToothID>& teeth) {
  // A stage on display is no move of the user's.
  if (m_editState == -1 || m_isShowingStage) return;
  LOG_INFO("TreatmentPlanFB::OnTeethMove begin");
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  for (ToothID id : teeth)
    if (mouth && mouth->GetToothObject(id)) AddToEditTeethList(id);
  // Sent once after all teeth are collected, so the reference step is computed from the complete
  // move.
  SendEditChanged();
  LOG_INFO("TreatmentPlanFB::OnTeethMove end");
}

// Keeps one entry per tooth: a repeated move replaces the placement instead of adding a second
// entry. Paces typed for the tooth override both the defaults and those already in its entry.
void TreatmentPlanFB::AddToEditTeethList(ToothID tooth) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  ToothObject* object = mouth ? mouth->GetToothObject(tooth) : nullptr;
  // The setters store paces here for teeth not yet in the edit. A pace of 0.15 typed before the
  // first move is thus picked up when the tooth is moved.
  const auto typed = m_paceMap.find(tooth);
  for (ToothPaceInfo& entry : m_editTeeth) {
    if (entry.toothId != tooth) continue;
    entry.transform = CopyOfPlacement(object);
    if (typed != m_paceMap.end()) {
      entry.posPace = typed->second.posPace;
      entry.degreePace = typed->second.degreePace;
    }
    return;
  }
  ToothPaceInfo entry = PaceEntry(tooth, TreatmentPlanObject::kDefaultPosPace, TreatmentPlanObject::kDefaultDegreePace);
  entry.transform = CopyOfPlacement(object);
  if (typed != m_paceMap.end()) {
    entry.posPace = typed->second.posPace;
    entry.degreePace = typed->second.degreePace;
  }
  m_editTeeth.push_back(entry);
}

// Works out how many stages the edit lies after the previous node and notifies the panel. With no
// jaw in edit or an empty plan, it returns without notifying and leaves info unchanged.
void TreatmentPlanFB::GetReferenceStep(TreatementRerferenceStepInfo& info) {
  if (!IsJaw(m_editArch)) return;
  TreatmentPlanObject* plan = m_plans[m_editArch].get();
  if (plan->GetStepNum() <= 0) return;
  const int previous = plan->GetNodeStep(m_previousNodeIndex);
  info.minStep = 0;
  if (m_editTeeth.empty()) {
    // With no moved teeth the distance is simply counted: shown stage 14 and a previous node at
    // stage 10 give 4.
    info.step = m_currentStep[m_editArch] - previous;
  } else {
    // The edit node has to be rebuilt from the collected teeth first, because the step asked for
    // next depends on their latest placements.
    plan->BuildEditNode(m_editTeeth, m_paceType, true);
    const int step = plan->GetReferenceStep(m_previousNodeIndex);
    // A result of zero or less is reported as the minimum, which is 0.
    info.step = step > 0 ? step : info.minStep;
  }
  NotifyObserver(SC_REFERENCE_STEP, &info);
}

// Switching to the reference step computes it at once from the teeth collected so far. Other types
// only announce the change.
void TreatmentPlanFB::SetPaceType(TreatmentPaceType type) {
  m_paceType = type;
  if (type == TREATMENT_PACE_BY_REFERENCE_STEP) {
    GetReferenceStep(m_referenceStepInfo);
    LOG_INFO("step", m_referenceStepInfo.step, "minStep", m_referenceStepInfo.minStep);
  } else {
    NotifyObserver(SC_TREATMENT_PLAN_CHANGED, nullptr);
  }
}

// Turns a count relative to the previous node into an absolute stage number: 6 stages after a node
// at stage 10 are stored as 16. OnConfirmButtonDown subtracts the node's stage again.
void TreatmentPlanFB::SetTotalNum(int stepCount, int) {
  int previous = 0;
  if (IsJaw(m_editArch)) {
    const TreatmentPlanObject* plan = m_plans[m_editArch].get();
    // A lookup without a node gives a negative step, which is raised to 0 so that it cannot
    // shorten the total.
    previous = std::max(0, plan->GetNodeStep(plan->GetNodeIndexOfStep(m_currentStep[m_editArch], m_editState != 0)));
  }
  m_totalNum = stepCount + previous;
  LOG_INFO("SetTotalNum :: m_totalNum ", stepCount);
}

// A tooth already in the edit takes the pace alone. For a tooth outside it, the pace is stored for
// later and then given to all collected and typed teeth.
void TreatmentPlanFB::SetToothPosPace(int fdi, double pace) {
  const ToothID tooth = FDIToToothID(fdi);
  for (ToothPaceInfo& entry : m_editTeeth)
    if (entry.toothId == tooth) {
      entry.posPace = pace;
      return;
    }
  const auto found = m_paceMap.find(tooth);
  if (found == m_paceMap.end())
    m_paceMap[tooth] = PaceEntry(tooth, pace, TreatmentPlanObject::kDefaultDegreePace);
  else
    found->second.posPace = pace;
  UpdateToothPosPace(pace);
}

// Same path as the position pace. A new entry starts with the default position pace, and only the
// degree pace is spread to the other teeth.
void TreatmentPlanFB::SetToothDegreePace(int fdi, double pace) {
  const ToothID tooth = FDIToToothID(fdi);
  for (ToothPaceInfo& entry : m_editTeeth)
    if (entry.toothId == tooth) {
      entry.degreePace = pace;
      return;
    }
  const auto found = m_paceMap.find(tooth);
  if (found == m_paceMap.end())
    m_paceMap[tooth] = PaceEntry(tooth, TreatmentPlanObject::kDefaultPosPace, pace);
  else
    found->second.degreePace = pace;
  UpdateToothDegreePace(pace);
}

// The flag is stored for each pace type, since confirming passes it on as the uniform setting. The
// paces themselves are spread only when they are entered by value.
void TreatmentPlanFB::SetIsApplyToAllTeeth(bool apply, double posPace, double degreePace) {
  m_isApplyToAllTeeth = apply;
  if (m_paceType == TREATMENT_PACE_BY_VALUE && apply) {
    UpdateToothPosPace(posPace);
    UpdateToothDegreePace(degreePace);
  }
}

// One pace for every tooth of the edit: the collected teeth and the typed ones.
void TreatmentPlanFB::UpdateToothPosPace(double pace) {
  for (ToothPaceInfo& entry : m_editTeeth) entry.posPace = pace;
  for (auto& [id, entry] : m_paceMap) entry.posPace = pace;
}

void TreatmentPlanFB::UpdateToothDegreePace(double pace) {
  for (ToothPaceInfo& entry : m_editTeeth) entry.degreePace = pace;
  for (auto& [id, entry] : m_paceMap) entry.degreePace = pace;
}

// A node being added has no paces in the plan yet, so the defaults are shown. Otherwise the plan
// answers, and for kBothArch the outputs stay unchanged.
void TreatmentPlanFB::GetToothPace(int nodeIndex, ArchType arch, double& posPace, double& degreePace) {
  if (m_editState == 0) {
    posPace = TreatmentPlanObject::kDefaultPosPace;
    degreePace = TreatmentPlanObject::kDefaultDegreePace;
    return;
  }
  if (IsJaw(arch)) m_plans[arch]->GetToothPace(nodeIndex, &posPace, &degreePace);
}

// Whatever is not an upper tooth goes to the lower plan, so the index is valid even for kNoTooth.
int TreatmentPlanFB::GetMinimumStepNum(ToothID tooth) {
  return m_plans[GetArchTypeOfTooth(tooth) == kUpperArch ? kUpperArch : kLowerArch]->GetMinimumStepNum(tooth);
}

// Ends the open edit and normally returns the stage then shown. It returns 0 when no edit is open
// and a negative number when the edit is refused.
int TreatmentPlanFB::OnConfirmButtonDown(ArchType arch, bool, double posPace, double degreePace) {
  if (m_isShowPonticTeeth) ShowPonticsOfJaw(arch, true);
  LOG_INFO("m_totalNum: ", m_totalNum);
  // Without an open edit, leftovers of an earlier one are dropped so they cannot leak into the
  // next.
  if (m_editState == -1) {
    m_editNodeIndex = -1;
    m_editTeeth.clear();
    m_paceMap.clear();
    m_totalNum = 0;
    return 0;
  }
  // For kBothArch the jaw being edited is used.
  const ArchType jaw = IsJaw(arch) ? arch : m_editArch;
  if (!IsJaw(jaw)) return -1;
  TreatmentPlanObject* plan = m_plans[jaw].get();
  // A total of 0 means that no step count was set, and the entered paces are used instead.
  const bool byStepCount = m_paceType == TREATMENT_PACE_BY_REFERENCE_STEP && m_totalNum > 0;

  if (m_editState == 0) {
    double paces[2] = {posPace, degreePace};
    if (byStepCount) {
      m_isApplyToAllTeeth = true;
      // Must run before GetEditNodePace, which works on the node built here.
      plan->BuildEditNode(m_editTeeth, m_paceType, false);
      const int e = plan->GetNodeIndexOfStep(m_currentStep[jaw], false);
      // The new node comes right after the one before the shown stage: if that is node 1, the new
      // one is node 2.
      m_editNodeIndex = e + 1;
      const int previous = plan->GetNodeStep(e);
      // Paces need at least one stage after the previous node.
      if (m_totalNum - previous < 1) {
        LOG_INFO("步数异常，请重新调整");
        return -1;
      }
      // The paces are those that spread the move over the stages available: a total of 16 with the
      // previous node at stage 10 leaves 6.
      if (!plan->GetEditNodePace(e, m_totalNum - previous, paces)) {
        paces[0] = kFallbackPosPace;
        paces[1] = kFallbackDegreePace;
      }
    }
    return FinishEditNode(arch, m_editNodeIndex, m_isApplyToAllTeeth, paces[0], paces[1]);
  }

  // No tooth was moved, so only the step count or the paces of the node can have changed.
  if (m_editTeeth.empty()) return UpdateNodeFromChangeStepNum(arch, posPace, degreePace);
  bool uniform = m_isApplyToAllTeeth;
  double paces[2] = {posPace, degreePace};
  if (byStepCount) {
    m_isApplyToAllTeeth = true;
    uniform = true;
    // An edited node is measured from the node before it, while an added one is measured from the
    // node before its stage.
    const int previous = plan->GetNodeStep(m_editNodeIndex - 1);
    if (m_totalNum - previous < 1) {
      LOG_INFO("步数异常，请重新调整");
      return -1;
    }
    plan->BuildEditNode(m_editTeeth, m_paceType, false);
    m_currentStep[jaw] = plan->GetNodeStep(m_editNodeIndex);
    // Without computed paces the moved teeth keep their own.
    if (!plan->GetEditNodePace(m_editNodeIndex - 1, m_totalNum - previous, paces)) uniform = false;
  }
  if (m_editNodeIndex == -1) return -1;
  return FinishEditNode(arch, m_editNodeIndex, uniform, paces[0], paces[1]);
}

// Brings the pontics back and redraws. The collected teeth and m_editState are not touched here.
void TreatmentPlanFB::OnCancelButtonDown(ArchType arch) {
  if (m_isShowPonticTeeth) ShowPonticsOfJaw(arch, true);
  Render();
}

// Writes the collected teeth into the plan, shows the result and closes the edit. When adding, the
// index passed in is replaced by the one the plan assigns.
int TreatmentPlanFB::FinishEditNode(ArchType arch, int nodeIndex, bool uniform, double posPace, double degreePace) {
  const ArchType jaw = IsJaw(arch) ? arch : m_editArch;
  if (!IsJaw(jaw)) return -1;
  TreatmentPlanObject* plan = m_plans[jaw].get();
  if (m_editState == 1) {
    plan->UpdateNode(nodeIndex, m_editTeeth, uniform, m_paceType, posPace, degreePace);
  } else {
    const int inserted = plan->InsertNode(m_currentStep[jaw], m_editTeeth, uniform, m_paceType, posPace, degreePace);
    // A refused insertion leaves the edit open, with its teeth and paces, so it can be adjusted
    // and confirmed again.
    if (inserted < 0) return inserted;
    nodeIndex = inserted;
    LOG_INFO("TP_AddNode node:", nodeIndex);
  }
  const int stage = ShowChangedNode(arch, nodeIndex);
  // Cleared only after the stage is shown, so teeth collected up to that point do not carry over
  // into the next edit.
  m_editTeeth.clear();
  m_paceMap.clear();
  m_totalNum = 0;
  m_editState = -1;
  return stage;
}

// Everything a changed node requires, in a fixed order: the stages are rebuilt first because the
// final move records and the node's stage number are read from them.
int TreatmentPlanFB::ShowChangedNode(ArchType arch, int nodeIndex) {
  const ArchType jaw = IsJaw(arch) ? arch : m_editArch;
  // For kBothArch both plans are rebuilt, but only the edited jaw is saved and shown.
  if (arch == kUpperArch || arch == kBothArch) m_plans[kUpperArch]->GenerateStages();
  if (arch == kLowerArch || arch == kBothArch) m_plans[kLowerArch]->GenerateStages();
  SaveTreatment(jaw, std::string(), false, false);
  CalcTeethFinalMoveInfoForTreatment(jaw);
  TreatmentPlanObject* plan = m_plans[jaw].get();
  plan->ClampAttachmentSteps();
  // Read after regeneration, since new paces can shift the node to another stage.
  const int stage = plan->GetNodeStep(nodeIndex);
  RecoveryStage(jaw, stage, true);
  LOG_INFO("cur step", stage);
  return stage;
}

// Confirms an edit without moved teeth. The node keeps its placements, and only its paces change.
int TreatmentPlanFB::UpdateNodeFromChangeStepNum(ArchType arch, double posPace, double degreePace) {
  LOG_INFO("UpdateNodeFromChangeStepNum :: m_totalNum ", m_totalNum);
  const ArchType jaw = IsJaw(arch) ? arch : m_editArch;
  if (!IsJaw(jaw)) return -1;
  // The rows are those of the plan as it stands, not of an older bar.
  TreatmentAllNodeSteps rows;
  GetNodeStepArrayInfo(jaw, rows);
  GetStepArrayElement(jaw, m_editNodeIndex);
  const int previous = GetStepArrayElement(jaw, m_editNodeIndex - 1);
  if (m_paceType == TREATMENT_PACE_BY_REFERENCE_STEP) {
    // At least one stage must lie between the previous node and this one, or no pace can be
    // computed.
    if (m_totalNum - previous < 1) return -1;
    double paces[2] = {0.0, 0.0};
    if (!m_plans[jaw]->GetNodePace(m_editNodeIndex, m_totalNum - previous, paces)) paces[0] = paces[1] = 0.0;
    return FinishEditNode(arch, m_editNodeIndex, true, paces[0], paces[1]);
  }
  // A pace below 0.0001 in size counts as not entered. With 0.00005 for either one, nothing is
  // changed and the previous node's stage is returned.
  if (std::fabs(posPace) >= 0.0001 && std::fabs(degreePace) >= 0.0001)
    return FinishEditNode(arch, m_editNodeIndex, true, posPace, degreePace);
  return previous;
}

// The empty list leaves the placements alone and changes only the paces. It clears no edit state
// itself, so UpdatePreviousNodes can call it repeatedly.
int TreatmentPlanFB::UpdateNodePace(ArchType arch, int nodeIndex, bool uniform, double posPace, double degreePace) {
  if (!IsJaw(arch)) return -1;
  m_plans[arch]->UpdateNode(nodeIndex, {}, uniform, m_paceType, posPace, degreePace);
  return ShowChangedNode(arch, nodeIndex);
}

// Shares the total among the nodes up to the edited one. With 20 stages and edited node 3, the
// quotient is 6 and the remainder 2: node 1 gets 8, node 2 gets 6, and 6 are left for node 3.
void TreatmentPlanFB::UpdatePreviousNodes(ArchType arch) {
  LOG_INFO("UpdatePreviousNodes :: m_totalNum ", m_totalNum);
  // An index below 2 has no earlier node besides node 0. The test also keeps the division below
  // from dividing by zero.
  if (!IsJaw(arch) || m_paceType != TREATMENT_PACE_BY_REFERENCE_STEP || m_totalNum < 0 || m_editNodeIndex < 2) return;
  const int q = m_totalNum / m_editNodeIndex;
  const int r = m_totalNum % m_editNodeIndex;
  double paces[2] = {0.0, 0.0};
  for (int i = 1; i < m_editNodeIndex; ++i) {
    double computed[2];
    // When no pace can be computed, the node takes that of the node before it, or 0 for the first.
    if (m_plans[arch]->GetNodePace(i, i == 1 ? q + r : q, computed)) {
      paces[0] = computed[0];
      paces[1] = computed[1];
    }
    // The stages are regenerated in each pass, so the next node is computed from a plan that
    // already has the earlier changes.
    UpdateNodePace(arch, i, true, paces[0], paces[1]);
  }
}

void TreatmentPlanFB::RemoveNodeFromTp(ArchType arch, int nodeIndex) {
  // Node 0 is the scanned start of every tooth: it cannot go.
  if (!IsJaw(arch) || nodeIndex <= 0) return;
  WirePlans();
  m_plans[arch]->RemoveNode(nodeIndex);
  // The removed node changes the stages after it, so they are rebuilt before the plan is saved and
  // the final moves are measured.
  m_plans[arch]->GenerateStages();
  SaveTreatment(arch, std::string(), false, false);
  CalcTeethFinalMoveInfoForTreatment(arch);
  m_plans[arch]->ClampAttachmentSteps();
  if (m_isShowPonticTeeth) ShowPonticsOfJaw(arch, true);
  Render();
}

void TreatmentPlanFB::AddNode(int arch) {
  if (IsJaw(arch)) m_plans[arch]->AddNode();
}

void TreatmentPlanFB::AddAutoNodes(ArchType arch, std::vector<NodeStru>& nodes) {
  if (IsJaw(arch)) m_plans[arch]->SetNodes(nodes);
}

// Runs the automatic setting and then asks the block whether it took effect for the jaw. Without
// the block the answer is false.
bool TreatmentPlanFB::CallAutoIpr(ArchType arch) {
  auto* ipr =
      m_functionBlockManager ? dynamic_cast<SetIprFB*>(m_functionBlockManager->GetFunctionBlock(FB_SET_IPR)) : nullptr;
  if (!ipr) return false;
  ipr->AutoSetIpr(arch);
  return ipr->IsAutoSetIpr(arch);
}

bool TreatmentPlanFB::IsTreatmentPlanExistIpr(ArchType arch) {
  WirePlans();
  return IsJaw(arch) && m_plans[arch]->HasIpr();
}

bool TreatmentPlanFB::IsTreatmentPlanExistAttach() {
  WirePlans();
  return m_plans[kUpperArch]->HasAttachments() || m_plans[kLowerArch]->HasAttachments();
}

bool TreatmentPlanFB::IsTreatmentPlanExistIprWhenLoad() {
  WirePlans();
  // Both plans are asked before the results are combined, so the log shows each jaw's own answer.
  const bool upper = m_plans[kUpperArch]->HasIpr();
  const bool lower = m_plans[kLowerArch]->HasIpr();
  LOG_INFO("IsTreatmentPlanExistIprWhenLoad:  ", upper, "  ;    ", lower);
  return upper || lower;
}

// Needs a single jaw, because the arch is used as an index. Without an arch object, the plan gets
// a null transform.
void TreatmentPlanFB::TakeJawTransform(ArchType arch) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  ArchObject* jaw = mouth ? mouth->GetArchObject(arch) : nullptr;
  m_plans[arch]->SetArchTransform(jaw ? jaw->GetArchTransform().Get() : nullptr);
}

// Common ending of both ways to make a whole plan. An empty result means that the plan got no
// stages, and then nothing is named or saved.
std::string TreatmentPlanFB::FinishWholePlan(ArchType arch, const std::string& name) {
  TreatmentPlanObject* plan = m_plans[arch].get();
  if (plan->GetStepNum() <= 0) {
    Render();
    return std::string();
  }
  plan->SetIsLocal(true);
  SetTreatmentName(arch, name);
  // Comes before the attachment detection, the save and the final moves, so all of them work on
  // the new stages.
  plan->GenerateStages();
  plan->DetectAttaBeforeOpenTreatment(arch);
  const auto entry = m_treatmentNameTable.find(name);
  // A name the table does not know is saved with an empty base name, as the saves after an edit
  // do.
  SaveTreatment(arch, entry != m_treatmentNameTable.end() ? entry->second : std::string(), false, false);
  CalcTeethFinalMoveInfoForTreatment(arch);
  CallAutoIpr(arch);
  Render();
  return name;
}

// Replaces the jaw's plan with a generated one: choose a name, close the open plan, take the jaw's
// transform, generate the nodes and finish. Returns the name used, or an empty string on failure.
std::string TreatmentPlanFB::AutoGenerateNodes(ArchType arch, AutoTreatmentPlanType type) {
  if (!IsJaw(arch)) return std::string();
  WirePlans();
  // Chosen before CloseTreatment, because NewPlanName compares against the step count and name of
  // the plan still open.
  const std::string name = NewPlanName(m_treatmentNameTable, *m_plans[arch], m_currentTreatmentName);
  // The open plan is saved with its own jaw movement before the new one
  // takes the jaw's present transform.
  if (m_plans[arch]->GetStepNum() > 0) CloseTreatment(arch, true);
  TakeJawTransform(arch);
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!m_generator) m_generator = std::make_unique<AutoTreatmentPlanGenerator>(mouth);
  // The generator is kept between calls, so it gets the present case data and a reset before each
  // run.
  m_generator->SetCaseData(m_molvraData, mouth);
  m_generator->Reset();
  m_generator->Generate(arch, mouth, type);
  std::vector<NodeStru> nodes = m_generator->GetNodes();
  AddAutoNodes(arch, nodes);
  return FinishWholePlan(arch, name);
}

// Follows the same path as AutoGenerateNodes, but takes its node from AddNode instead of the
// generator.
std::string TreatmentPlanFB::CreateFinalStateTp(ArchType arch) {
  if (!IsJaw(arch)) return std::string();
  WirePlans();
  const std::string name = NewPlanName(m_treatmentNameTable, *m_plans[arch], m_currentTreatmentName);
  // Has to come before TakeJawTransform, or the open plan would be saved with the new plan's jaw
  // movement.
  if (m_plans[arch]->GetStepNum() > 0) CloseTreatment(arch, true);
  TakeJawTransform(arch);
  AddNode(arch);
  return FinishWholePlan(arch, name);
}
