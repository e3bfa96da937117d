// Stage display, typed moves and the plan information for the views.
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "anatomy/PonticTeethObject.h"
#include "attachment/SetIprFB.h"
#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/NumberText.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "movement/MoveToothFB.h"
#include "core/SingleToothMoveInfo.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanObject.h"
#include "plan/VideoExportParameterSettingFB.h"

namespace {

// Puts a stage of the plan on the teeth and keeps the displays around it in step, passes typed
// moves to the move block, and hands plan figures to the views. A stage request runs through
// RecoveryStage, which has each requested jaw's plan place its teeth, then updates pontics, other
// function blocks, IPR labels, saved state, the picture and the video views, in that order. Single
// teeth take a shorter path that leaves drawing and saving to the caller. The typed entry points
// meet in TypedMove. GetStepArrayElement reads rows that GetNodeStepArrayInfo must have filled
// first.
std::string SixDecimals(double value) {
  // The longest finite double printed with %f has a sign, 309 digits, a point and six decimals,
  // 317 characters in all, so 512 bytes hold it uncut.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%f", value);
  return buffer;
}

// Where a component of the move block's working order (translations, then
// tip, torque, rotation) stands in a move record (torque before tip).
int RecordIndex(int type, bool rotation) {
  // Neighbouring translation types share a slot: offsets 0 and 1 from TOOTH_MOVE_MESIAL give 0,
  // offsets 2 and 3 give 1.
  if (!rotation) return (type - TOOTH_MOVE_MESIAL) / 2;
  // The rotation type is itself the index, so it must be 0, 1 or 2. Type 0 lands in slot 4 and
  // type 1 in slot 3, which swaps tip and torque.
  static const int kRotations[3] = {4, 3, 5};
  return kRotations[type];
}

}  // namespace

int TreatmentPlanFB::GetTreatmentMaxStepNum() const {
  return std::max(m_plans[kUpperArch]->GetStepNum(), m_plans[kLowerArch]->GetStepNum());
}

// A plan without stages has no final step, so step 0 of an empty plan is not taken for its end.
bool TreatmentPlanFB::IsFinalStep(ArchType arch, int step) const {
  return IsJaw(arch) && m_plans[arch]->GetStepNum() > 0 && step == m_plans[arch]->GetStepNum();
}

// Returns the index of the first node whose step matches, or -1 when none does or arch is not a
// single jaw. With nodes at steps 0, 6 and 12, step 6 gives 1 and step 7 gives -1.
int TreatmentPlanFB::IsNode(ArchType arch, int step) const {
  if (!IsJaw(arch)) return -1;
  const TreatmentPlanObject* plan = m_plans[arch].get();
  LOG_NOTICE("nodeSize:: ", plan->GetNodeNum());
  for (int k = 0; k < plan->GetNodeNum(); ++k)
    if (plan->GetNodeStep(k) == step) return k;
  return -1;
}

void TreatmentPlanFB::PushAndSaveState() {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth) return;
  mouth->PushMovementInfo();
  mouth->SaveEnvironmentStateBeforeClose();
}

void TreatmentPlanFB::RecoveryStage(ArchType arch, int step, bool render) {
  LOG_NOTICE("stepindex: ", step);
  if (!IsJaw(arch) && arch != kBothArch) return;
  WirePlans();
  std::vector<ToothID> shown;
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    if (arch != kBothArch && arch != jaw) continue;
    std::vector<ToothID> teeth;
    const int current = m_plans[jaw]->RecoveryStage(step, &teeth);
    // One step number serves two jaws here, so each keeps the stage its own plan returned. A
    // single jaw keeps the number asked for, and the node indexes follow it.
    if (arch == kBothArch) {
      m_currentStep[jaw] = current;
    } else {
      m_currentStep[jaw] = step;
      FollowShownStage(jaw, step);
    }
    shown.insert(shown.end(), teeth.begin(), teeth.end());
  }
  // Comes after the loop because the pontics are built from where the teeth now stand.
  if (m_isShowPonticTeeth) ShowPonticsOfStage(arch);
  // The flag is up just while the other blocks hear of the move; they hear nothing when no tooth
  // was placed.
  m_isShowingStage = true;
  if (m_functionBlockManager && !shown.empty()) m_functionBlockManager->OnTeethMove(shown);
  m_isShowingStage = false;
  m_editTeeth.clear();
  ShowIprOfStage(arch, step);
  PushAndSaveState();
  // Drawing waits until teeth, pontics and labels agree. A caller that shows one jaw after the
  // other passes false for the first, so the picture is drawn once.
  if (render) Render();
  UpdateVideoSubViews();
}

void TreatmentPlanFB::ShowPonticsOfStage(ArchType arch) {
  if (!m_molvraData) return;
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    PonticTeethObject* pontics = arch == kBothArch || arch == jaw ? m_molvraData->GetPonticTeethObject(jaw) : nullptr;
    if (!pontics) continue;
    // The renderer has to be in place first, because setting the show flag triggers the rebuild.
    if (renderer) pontics->SetRenderer(renderer);
    pontics->SetIsShowPonticTeeth(true);  // rebuilt for the teeth as they now stand
  }
}

void TreatmentPlanFB::ShowIprOfStage(ArchType arch, int step, bool oneTooth) {
  auto* ipr =
      m_functionBlockManager ? dynamic_cast<SetIprFB*>(m_functionBlockManager->GetFunctionBlock(FB_SET_IPR)) : nullptr;
  if (!ipr) return;
  // Read before the play call and written back after it, so that showing a whole stage leaves the
  // display button as it was.
  const bool visible = ipr->IsIprVisibleButtonDown();
  // One tooth at a stage changes only the labels the display button shows.
  if (oneTooth && !visible) return;
  ipr->PlaySingleStepBtnWithSetIPR(arch, step, false);
  if (!oneTooth) ipr->SetIprVisibleButtonFlag(visible);
  // The collision block shows its own labels over the teeth.
  AbstractFunctionBlock* collision = m_functionBlockManager->GetFunctionBlock(FB_TEETH_COLLISION);
  if (visible && collision && collision->GetIsFBOpened()) ipr->SetSingleArchIPRValueDispActorShorOrHidden(arch, false);
}

void TreatmentPlanFB::UpdateVideoSubViews() {
  auto* video = m_functionBlockManager
                    ? dynamic_cast<VideoExportParameterSettingFB*>(
                          m_functionBlockManager->GetFunctionBlock(FB_VIDEO_EXPORT_PARAMETER_SETTING))
                    : nullptr;
  if (!video || !video->GetIsFBOpened()) return;
  if (video->GetViewOption() != 5 && video->GetViewOption() != 6) return;
  if (video->GetIsShowIpr()) video->UpdateIprValuePosition();
  if (video->GetIsShowAttachment()) video->AddAttachmentToSubPort();
}

// On a node's stage that node becomes the edit node. The previous node is the same one in edit
// state 0, otherwise the one before it, held at 0: node 3 gives 2, node 0 gives 0. Between nodes
// the edit node stays and only the previous index is looked up again.
void TreatmentPlanFB::FollowShownStage(ArchType arch, int step) {
  const int node = IsNode(arch, step);
  if (node >= 0) {
    m_editNodeIndex = node;
    m_previousNodeIndex = m_editState == 0 ? node : std::max(0, node - 1);
  } else {
    m_previousNodeIndex = m_plans[arch]->GetNodeIndexOfStep(step, true);
  }
}

void TreatmentPlanFB::SetModelsToCertainStep(int step) {
  if (step < 0 || !m_molvraData) return;
  const ArchType visible = m_molvraData->GetVisibleArch();
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    if (visible != kBothArch && visible != jaw) continue;
    const int count = m_plans[jaw]->GetStepNum();
    // The lower jaw comes second in the loop, so with both jaws visible only its pass draws; a
    // lone visible jaw draws itself.
    const bool last = visible == kBothArch ? jaw == kLowerArch : true;
    // The jaws may differ in length, and the shorter one stops at its own end: step 18 with 14
    // upper and 20 lower stages shows 14 and 18.
    RecoveryStage(jaw, std::min(step, count), last);
    if (m_plans[jaw]->GetCurrentStep() == count) m_plans[jaw]->RestoreArchTransform();
  }
}

// Places one tooth and tells the other blocks, but does not draw, save state or change the jaw's
// current step; OnMoveToTargetLocation does the first two once, after its loop. In edit states
// other than 0 and 1 it does nothing.
void TreatmentPlanFB::RecoveryStageSingleTooth(int step, ToothID tooth) {
  if (m_editState != 0 && m_editState != 1) return;
  const ArchType arch = GetArchTypeOfTooth(tooth);
  if (!IsJaw(arch)) return;
  m_plans[arch]->RecoveryStage(step, tooth);
  if (m_functionBlockManager) m_functionBlockManager->OnTeethMove({tooth});
  ShowIprOfStage(arch, step, true);
}

void TreatmentPlanFB::OnMoveToTargetLocation() {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth || !mouth->GetSelectedTooth()) return;
  std::vector<ToothID> teeth = mouth->GetSelectedTeeth();
  // With no multiple selection the single selected tooth fills the list, so front() below has an
  // element to read.
  if (teeth.empty()) teeth.push_back(mouth->GetSelectedTooth()->GetToothID());
  // Only the first tooth's jaw moves; the walk then finishes as a whole.
  const ArchType arch = GetArchTypeOfTooth(teeth.front());
  teeth.erase(std::remove_if(teeth.begin(), teeth.end(), [arch](ToothID id) { return GetArchTypeOfTooth(id) != arch; }),
              teeth.end());
  // The target is the jaw's last stage: in a plan of 14 stages each remaining tooth goes to stage
  // 14.
  const int target = IsJaw(arch) ? m_plans[arch]->GetStepNum() : 0;
  for (ToothID id : teeth) RecoveryStageSingleTooth(target, id);
  Render();
  PushAndSaveState();
}

// Common path of the four typed entry points. An unknown type, a missing or locked tooth, or text
// that is no number ends it before the move block is called.
void TreatmentPlanFB::TypedMove(int fdi, int type, const std::string& value, bool rotation, bool fromPreviousNode) {
  // This check has to come before RecordIndex, which uses a rotation type as an array index
  // without testing it.
  const bool known = rotation ? type >= TOOTH_MOVE_TIP && type <= TOOTH_MOVE_ROTATION
                              : type >= TOOTH_MOVE_MESIAL && type <= TOOTH_MOVE_INTRUSION;
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  auto* move = m_functionBlockManager
                   ? dynamic_cast<MoveToothFB*>(m_functionBlockManager->GetFunctionBlock(FB_MOVE_TOOTH))
                   : nullptr;
  if (!known || !mouth || !move) return;
  ToothObject* tooth = mouth->GetToothObject(FDIToToothID(fdi));
  if (!tooth || tooth->GetLockState()) return;
  double amount = 0.0;
  try {
    amount = ParseNumberText(value);
  } catch (const std::exception& e) {
    LOG_WARNING("a typed move that is no number moves nothing: ", e.what());
    return;
  }
  if (fromPreviousNode) {
    SingleToothMoveInfo previous;
    mouth->GetCurrentMoveInfo(FDIToToothID(fdi), previous);
    // The typed value counts on top of what the tooth's record holds: 0.5 typed over a recorded
    // 1.2 is passed on as 1.700000.
    amount += previous.values[RecordIndex(type, rotation)];
  }
  try {
    if (rotation)
      move->RotateToothWithInputAngle(fdi, type, SixDecimals(amount));
    else
      move->TranslateToothWithInputDistance(fdi, type, SixDecimals(amount));
  } catch (const std::exception& e) {
    LOG_WARNING("the typed move was refused: ", e.what());
  }
}

void TreatmentPlanFB::TranslateToothWithInputDistance(int fdi, int type, std::string value) {
  TypedMove(fdi, type, value, false, true);
}

void TreatmentPlanFB::RotateToothWithInputDistance(int fdi, int type, std::string value) {
  TypedMove(fdi, type, value, true, true);
}

// The typed value goes through as it stands, without the recorded move added.
void TreatmentPlanFB::TranslateToothWithCurrentInputDistance(int fdi, int type, std::string value) {
  TypedMove(fdi, type, value, false, false);
}

void TreatmentPlanFB::RotateToothWithCurrentInputDistance(int fdi, int type, std::string value) {
  TypedMove(fdi, type, value, true, false);
}

bool TreatmentPlanFB::IsShowMessageBox() {
  m_messageTeeth.clear();
  return false;
}

void TreatmentPlanFB::SendMessageBoxInfo() {
  std::string list;
  // A comma stands between the numbers and a space after the last, so 11 and 12 become "11, 12 ".
  for (std::size_t k = 0; k < m_messageTeeth.size(); ++k)
    list += std::to_string(m_messageTeeth[k]) + (k + 1 < m_messageTeeth.size() ? ", " : " ");
  MessageBoxInfo info;
  info.title = "critical";
  const bool english = m_molvraData && m_molvraData->GetLanguageType() == 1;
  info.text = english ? "These Tooth" + list + "the input bigger than target values,If continue,click yes"
                      : "牙齿" + list + "输入的移动量已超出目标位值，是否需要执行保存 ? ";
  // The record lives on this stack frame, so an observer has to read or copy it during the call.
  NotifyObserver(SC_MESSAGE_BOX, &info);
}

// Besides filling the caller's record, it keeps a copy of the jaw's node steps for
// GetStepArrayElement. The copy does not follow the plan, so call this again after the nodes
// change.
void TreatmentPlanFB::GetNodeStepArrayInfo(ArchType arch, TreatmentAllNodeSteps& steps) {
  if (!IsJaw(arch)) return;
  const TreatmentPlanObject* plan = m_plans[arch].get();
  std::vector<int>& row = m_nodeStepArray[arch];
  row.assign(plan->GetNodeNum(), 0);
  steps.archType = arch;
  steps.nodeNum = plan->GetNodeNum();
  LOG_NOTICE("nodeSize:: ", plan->GetNodeNum());
  for (int k = 0; k < plan->GetNodeNum(); ++k) {
    row[k] = plan->GetNodeStep(k);
    steps.steps[k] = row[k];
  }
}

// With a stored row of 0, 6 and 12, index 2 gives 12, and index 3 gives -1 because it is past the
// end. The observers get the same answer that is returned.
int TreatmentPlanFB::GetStepArrayElement(ArchType arch, int index) {
  // Whatever is not the upper jaw reads the lower row, kBothArch included.
  const std::vector<int>& row = m_nodeStepArray[arch == kUpperArch ? kUpperArch : kLowerArch];
  int stage = -1;
  if (index == -1)
    stage = 0;  // before the first node: the start
  else if (index >= 0 && index < static_cast<int>(row.size()))
    stage = row[index];
  int payload[3] = {arch, index, stage};
  NotifyObserver(SC_STEP_ARRAY_ELEMENT, payload);
  return stage;
}

// When arch is not a single jaw, step keeps the caller's value; the Send methods below likewise
// leave their record untouched.
void TreatmentPlanFB::SendArchMoveStep(ArchType arch, int& step) {
  if (IsJaw(arch)) m_plans[arch]->GetArchMoveStep(step);
}

void TreatmentPlanFB::SendAttachmentInfo(ArchType arch, AttachmentInfoForUI& info) {
  if (IsJaw(arch)) m_plans[arch]->GetAttachmentInfoForUI(&info);
}

void TreatmentPlanFB::SendIprInfo(ArchType arch, IprInfo& info) {
  if (!IsJaw(arch)) return;
  WirePlans();
  m_plans[arch]->GetIprInfo(&info);
}

void TreatmentPlanFB::SendCollisionValues(ArchType arch, CollisionInfo& info) {
  if (IsJaw(arch)) m_plans[arch]->GetCollisionInfo(&info);
}

void TreatmentPlanFB::SendToothMoveInfo(ArchType arch, TeethMoveInfo& info) {
  if (IsJaw(arch)) m_plans[arch]->GetTeethMoveInfo(&info);
}

void TreatmentPlanFB::CalcPointsDeepthInfoForTreatment(ArchType arch, std::string upperFile, std::string lowerFile) {
  (void)arch;
  (void)upperFile;
  (void)lowerFile;
  m_depthInfoForSubmit.clear();
}
