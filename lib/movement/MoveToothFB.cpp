/*
 * Lets the user pick one tooth or a group, shift or turn it, and step through the mouth's movement
 * history. Selecting sets the key tooth, places the handle on it and publishes its figures.
 * TranslateTooth and RotateTooth build one transform and append it to the key tooth and the rest
 * of the group. The function block manager is then told which teeth changed, and OnTeethMove
 * remeasures their jaws. The selection lives in m_selectedToothId or m_groupMoveIds, while
 * m_rotateCenterType sets both the turning point and the point at which shifts are measured.
 */
#include "movement/MoveToothFB.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include <vtkActor.h>
#include <vtkMatrix4x4.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>

#include "core/ImageButtonObject.h"
#include "anatomy/PonticTeethObject.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/RenderWindowManager.h"
#include "core/ToothAxisObject.h"
#include "core/ToothObject.h"

namespace {

// Marks a singly selected tooth and the later members of a group; kKeyColor marks the tooth that
// started the group.
constexpr double kGroupColor[3] = {163.0 / 255.0, 1.0, 1.0};
constexpr double kKeyColor[3] = {1.0, 0.0, 1.0};

void Paint(ToothObject* tooth, const double color[3]) {
  if (!tooth || !tooth->GetToothActor()) return;
  // The actor's present opacity is passed back in, so a highlight does not undo a transparency.
  tooth->SetColor(color[0], color[1], color[2], tooth->GetToothActor()->GetProperty()->GetOpacity());
}

std::vector<double> MatrixElements(ToothObject* tooth) {
  // Elements are read row by row: k = 7 gives row 1, column 3, the y shift. They are copied out so
  // that StepHistory can still compare them after the live matrix has changed.
  vtkMatrix4x4* m = tooth->GetCoordinateSystem()->GetMatrix();
  std::vector<double> elements(16);
  for (int k = 0; k < 16; ++k) elements[k] = m->GetElement(k / 4, k % 4);
  return elements;
}

// A copy of the actor's placement, so that the handle does not follow later
// changes by itself.
vtkSmartPointer<vtkTransform> ActorPlacement(ToothObject* tooth) {
  auto copy = vtkSmartPointer<vtkTransform>::New();
  // Without a linear user transform on the actor the copy stays the identity.
  if (auto* t = vtkLinearTransform::SafeDownCast(tooth->GetToothActor()->GetUserTransform())) {
    t->Update();
    copy->SetMatrix(t->GetMatrix());
  }
  return copy;
}

}  // namespace

MoveToothFB::MoveToothFB() : m_lockButton(std::make_unique<ImageButtonObject>()) { m_type = FB_MOVE_TOOTH; }

MoveToothFB::~MoveToothFB() { delete m_toothAxis; }

MouthObject* MoveToothFB::Mouth() const { return m_molvraData ? m_molvraData->GetMouthObject() : nullptr; }

ToothObject* MoveToothFB::Tooth(ToothID id) const {
  MouthObject* mouth = Mouth();
  return mouth && id != kNoTooth ? mouth->GetToothObject(id) : nullptr;
}

ToothObject* MoveToothFB::GetSelectedTooth() const { return Tooth(m_selectedToothId); }

ToothID MoveToothFB::GetKeyToothId() const {
  // The front stays the key tooth while the group lasts: SelectGroupTeeth appends new members at
  // the back and empties the list when the key tooth is taken out.
  if (!m_groupMoveIds.empty()) return m_groupMoveIds.front();
  return m_selectedToothId;
}

// ---- lifecycle ----

void MoveToothFB::OnFBInit() {
  vtkRenderer* mask = m_renderWindowManager ? m_renderWindowManager->GetMaskRenderer() : nullptr;
  const std::string exe = m_molvraData ? m_molvraData->GetExePath(true) : std::string();
  m_lockButton->SetFirstImage(exe + "images/unlock.png");
  m_lockButton->SetSecondImage(exe + "images/lock.png");
  m_lockButton->SetScale(0.05, 0.05, 0.05);
  m_lockButton->SetVisible(false);
  m_lockButton->SetPosition(0, 0, -10);
  if (mask) m_lockButton->AddToRenderer(mask);

  if (MouthObject* mouth = Mouth()) {
    if (!mouth->GetStandardTeethLoaded()) mouth->LoadStandardTeeth();
    bool upper = false, lower = false;
    // The moved flags are overwritten only when a saved state could be read; otherwise they keep
    // their values.
    if (mouth->LoadEnvironmentStateBeforeClose(upper, lower)) {
      m_toothMovedFlag[kUpperArch] = upper;
      m_toothMovedFlag[kLowerArch] = lower;
    }
    ShowTeethData();
  }
  // Built after ShowTeethData, whose path through OnArchVisible therefore has to cope with a null
  // handle. An existing handle is kept when the block is initialised again.
  if (!m_toothAxis) m_toothAxis = new ToothAxisObject(mask);
  m_isOpenTreatmentFB = false;
  m_isGroupMove = false;
  m_isOpenToothAdjustFB = false;
  // The case's pontics are drawn with its teeth.
  vtkRenderer* main = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  for (ArchType jaw : {kUpperArch, kLowerArch})
    if (PonticTeethObject* pontics = m_molvraData ? m_molvraData->GetPonticTeethObject(jaw) : nullptr)
      pontics->SetRenderer(main);
}

// Teeth into the scene, each tooth's reference angles from its initial pose.
void MoveToothFB::ShowTeethData() {
  MouthObject* mouth = Mouth();
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  for (ToothID id : GetToothIDsOfArch(kBothArch)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth) continue;
    if (renderer && tooth->GetToothActor() && !renderer->HasViewProp(tooth->GetToothActor()))
      renderer->AddActor(tooth->GetToothActor());
    // Both arrays are scratch space. The call matters for its side effect: in reference mode it
    // stores the angles in the tooth's feature object, from the directions before any movement, so
    // a tooth that is already moved still gets its initial angles.
    double angles[3], deltas[3];
    CalculateToothAngles(id, true, angles, deltas, nullptr);
  }
  OnArchVisible(m_molvraData->GetVisibleArch());
  Render();
}

void MoveToothFB::OnFBOpen() {
  // The stacks are emptied on close and on exit, so each opening pushes an entry before the first
  // move.
  if (MouthObject* mouth = Mouth()) mouth->PushMovementInfo();
  // The next drag builds a new ruler and read-out on the mask layer as it is
  // now (a case change empties it).
  RemoveDragAids();
  // Cleared only after RemoveDragAids, which needs these pointers to find the actors in the mask
  // layer.
  m_rulerActor = nullptr;
  m_moveValueActor = nullptr;
  SetImplantTeethColor();
}

void MoveToothFB::OnFBClose() {
  // Selecting the tooth that is already selected toggles it off, so this call restores its colour,
  // hides the handle and sends the cleared messages.
  if (ToothObject* selected = GetSelectedTooth()) SelectSingleTooth(selected->GetToothActor());
  CancelSelectGroupMoveIds();
  if (MouthObject* mouth = Mouth()) mouth->ClearMovementStacks();
  RemoveDragAids();
  if (MouthObject* mouth = Mouth()) mouth->SaveEnvironmentStateBeforeClose();
}

void MoveToothFB::RemoveDragAids() {
  vtkRenderer* mask = m_renderWindowManager ? m_renderWindowManager->GetMaskRenderer() : nullptr;
  if (!mask) return;
  // The pointers themselves are kept, so an aid taken out here can be added again later; those not
  // built yet are null and skipped.
  for (vtkProp* aid : {static_cast<vtkProp*>(m_moveValueActor), static_cast<vtkProp*>(m_rulerActor),
                       static_cast<vtkProp*>(m_moveMarkerActor)})
    if (aid) mask->RemoveViewProp(aid);
}

void MoveToothFB::OnFBExit() {
  delete m_toothAxis;
  // Nulled so that the destructor does not delete the handle twice and a later OnFBInit builds a
  // new one.
  m_toothAxis = nullptr;
  if (MouthObject* mouth = Mouth()) mouth->ClearMovementStacks();
}

// ---- selection ----

void MoveToothFB::RefreshOpenFlags() {
  // A flag keeps its last value when its block is not registered, which leaves the values given
  // through the setters in force.
  if (!m_functionBlockManager) return;
  if (m_functionBlockManager->GetFunctionBlock(FB_TREATMENT_PLAN))
    m_isOpenTreatmentFB = m_functionBlockManager->IsOpenFunctionBlcok(FB_TREATMENT_PLAN);
  if (m_functionBlockManager->GetFunctionBlock(FB_ADJUST_TOOTH_COORDINATE))
    m_isOpenToothAdjustFB = m_functionBlockManager->IsOpenFunctionBlcok(FB_ADJUST_TOOTH_COORDINATE);
}

// One message with a null payload: 9 while the plan block is open, else 0.
void MoveToothFB::NotifyCleared() {
  NotifyObserver(m_isOpenTreatmentFB ? SC_TOOTH_MOVE_INFO_IN_PLAN : SC_TOOTH_MOVE_INFO, nullptr);
}

void MoveToothFB::PlaceAxisOn(ToothObject* tooth) {
  if (!m_toothAxis || !tooth) return;
  m_toothAxis->UpdateAxisTransform(tooth->GetCoordinateSystem(), m_rotateCenterType, ActorPlacement(tooth));
  // Unlike UpdateAxisTransform, which only moves the handle along with the key tooth, this also
  // refreshes its visibility, as a new selection needs.
  m_toothAxis->UpdateAxisVisibility();
}

void MoveToothFB::UpdateAxisTransform() {
  ToothObject* key = Tooth(GetKeyToothId());
  if (!key || !m_toothAxis) return;
  m_toothAxis->UpdateAxisTransform(key->GetCoordinateSystem(), m_rotateCenterType, ActorPlacement(key));
  Render();
}

// Acts as a toggle and returns the tooth's id both when it selects and when it deselects. A
// refused implant and an actor that is no tooth give kNoTooth.
ToothID MoveToothFB::SelectSingleTooth(vtkActor* actor) {
  MouthObject* mouth = Mouth();
  if (!mouth) return kNoTooth;
  const ToothID id = actor ? mouth->GetToothIdByActor(actor) : kNoTooth;
  ToothObject* tooth = Tooth(id);
  ToothID result = kNoTooth;
  if (tooth) {
    // Tested before any state changes, so a refused implant leaves the present selection and
    // handle alone.
    if (tooth->GetToothType() == TOOTH_TYPE_IMPLANT) {
      ShowMessageBox();
      return kNoTooth;
    }
    if (id == m_selectedToothId) {
      tooth->UpdateColor();
      if (m_toothAxis) m_toothAxis->HideAxis();
      Render();
      m_rotateCenterType = ROTATE_CENTER_ORIGIN;
      m_selectedToothId = kNoTooth;
      // With the plan block open both messages go out, whereas NotifyCleared sends just one of
      // them.
      if (m_isOpenTreatmentFB) NotifyObserver(SC_TOOTH_MOVE_INFO_IN_PLAN, nullptr);
      NotifyObserver(SC_TOOTH_MOVE_INFO, nullptr);
      m_lockButton->SetVisible(false);
      result = id;
    } else {
      if (ToothObject* previous = GetSelectedTooth()) {
        previous->UpdateColor();
        if (m_toothAxis) m_toothAxis->HideAxis();
        m_lockButton->SetVisible(false);
        mouth->SetSelectedTooth(nullptr);
      }
      // Reset before the handle is placed and the figures are computed, since both use the centre
      // kind; a kind left from the previous tooth would shift them.
      m_rotateCenterType = ROTATE_CENTER_ORIGIN;
      // A locked tooth can be selected and measured but gets neither highlight nor handle, and the
      // move primitives refuse it.
      if (tooth->GetLockState()) {
        tooth->UpdateColor();
      } else {
        Paint(tooth, kGroupColor);
        PlaceAxisOn(tooth);
      }
      m_selectedToothId = id;
      CalculateToothMoveInfo(id, true);
      mouth->SetSelectedTooth(tooth);
      mouth->SetSelectedTeeth({id});
      if (m_functionBlockManager) m_functionBlockManager->OnToothSelect(id);
      Render();
      return id;
    }
  }
  // Reached after a deselection, with the id in result, or when the actor is no tooth; a new
  // selection has returned above.
  mouth->SetSelectedTooth(nullptr);
  if (m_functionBlockManager) m_functionBlockManager->OnCancelToothSelect();
  Render();
  return result;
}

void MoveToothFB::SelectGroupTeeth(vtkActor* actor) {
  MouthObject* mouth = Mouth();
  if (!mouth) return;
  RefreshOpenFlags();
  if (m_isOpenToothAdjustFB) return;
  const ToothID id = actor ? mouth->GetToothIdByActor(actor) : kNoTooth;
  ToothObject* tooth = Tooth(id);
  // A refused implant leaves the selection as it was.
  if (tooth && tooth->GetToothType() == TOOTH_TYPE_IMPLANT) {
    ShowMessageBox();
    return;
  }
  // Ends a single selection before the group is touched, so that the two do not mix. A click on no
  // tooth stops right after this and leaves the group as it is.
  if (ToothObject* selected = GetSelectedTooth()) SelectSingleTooth(selected->GetToothActor());
  if (!tooth) return;
  auto found = std::find(m_groupMoveIds.begin(), m_groupMoveIds.end(), id);
  if (found == m_groupMoveIds.end()) {
    // The first member becomes the key tooth: it alone gets the handle, has its figures published
    // and is handed to the mouth as the selected tooth.
    if (m_groupMoveIds.empty()) {
      m_rotateCenterType = ROTATE_CENTER_ORIGIN;
      Paint(tooth, kKeyColor);
      PlaceAxisOn(tooth);
      CalculateToothMoveInfo(id, true);
      mouth->SetSelectedTooth(tooth);
    } else {
      Paint(tooth, kGroupColor);
    }
    m_groupMoveIds.push_back(id);
  } else {
    // The mouth's selected tooth is the key tooth set above. With a group of 6, 7 and 8, clicking
    // 7 leaves 6 and 8, while clicking 6 ends the group.
    if (tooth == mouth->GetSelectedTooth()) {
      for (ToothID member : m_groupMoveIds)
        if (ToothObject* t = Tooth(member)) t->UpdateColor();
      m_groupMoveIds.clear();
      mouth->SetSelectedTooth(nullptr);
    } else {
      tooth->UpdateColor();
      m_rotateCenterType = ROTATE_CENTER_ORIGIN;
      m_groupMoveIds.erase(found);
    }
    if (m_groupMoveIds.empty()) {
      if (m_toothAxis) m_toothAxis->HideAxis();
      NotifyCleared();
    }
  }
  mouth->SetSelectedTeeth(m_groupMoveIds);
  m_isGroupMove = !m_groupMoveIds.empty();
  Render();
}

void MoveToothFB::CancelSelectGroupMoveIds() {
  // Cleared ahead of the early return, so the flag is right for an empty group too. That return
  // also spares observers a message when there was nothing to cancel.
  m_isGroupMove = false;
  if (m_groupMoveIds.empty()) return;
  for (ToothID member : m_groupMoveIds)
    if (ToothObject* t = Tooth(member)) t->UpdateColor();
  if (m_toothAxis) m_toothAxis->HideAxis();
  NotifyCleared();
  m_groupMoveIds.clear();
  Render();
}

// ---- moving ----

CVector3d MoveToothFB::GetHomeCenter(ToothID id, int kind) const {
  ToothObject* tooth = Tooth(id);
  if (!tooth) return CVector3d();
  CoordinateSystem* cs = tooth->GetCoordinateSystem();
  // Refreshed first so that the world point includes the latest appended move.
  cs->UpdateTransform();
  return cs->GetWorldPoint(kind);
}

// Appends t to the tooth's frame transform as a matrix, so the transform
// stays one matrix however many moves follow.
void MoveToothFB::UpdateToothTransform(ToothID id, vtkTransform* t) {
  ToothObject* tooth = Tooth(id);
  if (!tooth) return;
  t->Update();
  CoordinateSystem* cs = tooth->GetCoordinateSystem();
  // Passing the matrix copies its numbers. Passing t itself would keep a link to an object that
  // lives only as long as the calling move.
  cs->GetTransform()->Concatenate(t->GetMatrix());
  cs->UpdateTransform();
}

void MoveToothFB::UpdateOtherInfo() {
  if (!m_functionBlockManager) return;
  if (m_isGroupMove && !m_groupMoveIds.empty())
    m_functionBlockManager->OnTeethMove(m_groupMoveIds);
  else if (GetKeyToothId() != kNoTooth)
    m_functionBlockManager->OnTeethMove({GetKeyToothId()});
}

bool MoveToothFB::TranslateTooth(const CVector3d& direction, double distance) {
  const ToothID key = GetKeyToothId();
  ToothObject* tooth = Tooth(key);
  if (!tooth || tooth->GetLockState() || !GetIsFBOpened() || m_isOpenToothAdjustFB) return false;
  vtkNew<vtkTransform> t;
  // The direction is not normalised: a vector of length 2 with distance 0.5 shifts the teeth by 1.
  const CVector3d shift = direction * distance;
  t->Translate(shift.Data());
  // Index 0 is the key tooth, which is moved separately below. With a single selection the list is
  // empty and the loop does not run.
  for (std::size_t k = 1; k < m_groupMoveIds.size(); ++k) UpdateToothTransform(m_groupMoveIds[k], t);
  UpdateToothTransform(key, t);
  UpdateAxisTransform();
  Render();
  UpdateOtherInfo();
  return true;
}

bool MoveToothFB::RotateTooth(const CVector3d& axis, double angleDegrees) {
  const ToothID key = GetKeyToothId();
  ToothObject* tooth = Tooth(key);
  if (!tooth || tooth->GetLockState() || !GetIsFBOpened() || m_isOpenToothAdjustFB) return false;
  // Read before a tooth is moved, so the whole group turns about one fixed point instead of each
  // tooth about its own.
  const CVector3d c = GetHomeCenter(key, m_rotateCenterType);
  vtkNew<vtkTransform> t;
  // Makes the calls below apply in the order written: centre to the origin, turn, then back. With
  // c = (10, 0, 0) and 90 degrees about z, the point (11, 0, 0) goes to (1, 0, 0), (0, 1, 0) and
  // finally (10, 1, 0). The default order would apply them in reverse.
  t->PostMultiply();
  t->Translate((-c).Data());
  t->RotateWXYZ(angleDegrees, axis.Data());
  t->Translate(c.Data());
  UpdateToothTransform(key, t);
  for (std::size_t k = 1; k < m_groupMoveIds.size(); ++k) UpdateToothTransform(m_groupMoveIds[k], t);
  UpdateAxisTransform();
  Render();
  UpdateOtherInfo();
  return true;
}

// ---- history ----

void MoveToothFB::UnDo() { StepHistory(true); }

void MoveToothFB::ReDo() { StepHistory(false); }

// A history step puts back every tooth of its snapshot, those of a hidden jaw
// and beside the selected tooth too: the announcement names them after the
// visible jaws' teeth or the selected tooth, so that the gum and the move
// figures of every moved tooth follow.
void MoveToothFB::StepHistory(bool undo) {
  MouthObject* mouth = Mouth();
  if (!mouth) return;
  // Taken before the step, because the moved teeth are found afterwards by comparing matrices.
  std::map<ToothID, std::vector<double>> before;
  for (ToothID id : GetToothIDsOfArch(kBothArch))
    if (ToothObject* tooth = mouth->GetToothObject(id)) before[id] = MatrixElements(tooth);
  undo ? mouth->UndoMovement() : mouth->RedoMovement();
  std::vector<ToothID> announced;
  // A group also takes this branch, since SelectGroupTeeth clears the single selection.
  if (m_selectedToothId == kNoTooth) {
    mouth->SaveEnvironmentStateBeforeClose();
    announced = GetToothIDsOfArch(m_molvraData->GetVisibleArch());
  } else {
    announced = {m_selectedToothId};
  }
  for (const auto& [id, elements] : before) {
    ToothObject* tooth = mouth->GetToothObject(id);
    // Exact comparison is enough, as a matrix the step did not touch keeps identical numbers. If
    // tooth 5 is selected and the step also moved tooth 20, the list becomes 5, 20; the search
    // keeps tooth 5 from appearing twice.
    if (tooth && MatrixElements(tooth) != elements &&
        std::find(announced.begin(), announced.end(), id) == announced.end())
      announced.push_back(id);
  }
  if (m_functionBlockManager) m_functionBlockManager->OnTeethMove(announced);
}

// ---- events ----

void MoveToothFB::OnTeethMove(const std::vector<ToothID>& teeth) {
  LOG_INFO("MoveToothFB::OnTeethMove begin");
  if (!GetIsFBOpened() || teeth.empty()) return;
  const auto start = std::chrono::steady_clock::now();
  const ArchType first = GetArchTypeOfTooth(teeth.front());
  ArchType second = kNoArch;
  // There are only two jaws, so the first tooth outside the front tooth's jaw settles the second
  // one.
  for (ToothID id : teeth) {
    const ArchType arch = GetArchTypeOfTooth(id);
    if (arch != first) {
      second = arch;
      break;
    }
  }
  for (ArchType arch : {first, second}) {
    if (arch == kNoArch) continue;
    // Set without measuring; GetToothMovedFlag later replaces it with what the poses show.
    SetToothMovedFlag(arch, true);
    std::vector<SingleToothMoveInfo> infos;
    // Remeasures and sends the whole jaw, not just the teeth passed in.
    SendTeethMoveInfo(arch, infos);
  }
  // Comes after the jaw lists and publishes the key tooth's own record as well.
  if (GetKeyToothId() != kNoTooth) CalculateToothMoveInfo(GetKeyToothId(), true);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  LOG_NOTICE(" MoveToothFB OnTeethMove! time:", ms.count());
  Render();
  LOG_INFO("MoveToothFB::OnTeethMove end");
}

void MoveToothFB::OnArchVisible(const ArchType& arch) {
  if (!m_functionBlockManager || m_functionBlockManager->GetOperateStep() < 15 || arch == kNoArch) return;
  MouthObject* mouth = Mouth();
  if (!mouth) return;
  // A pulled-out or missing tooth shows its pontic, when it has one.
  const auto pontic = [this](ToothID id) -> ToothObject* {
    PonticTeethObject* pontics = m_molvraData->GetPonticTeethObject(GetArchTypeOfTooth(id));
    return pontics ? pontics->GetPonticTooth(id) : nullptr;
  };
  // Everything is hidden first, in both jaws, and the loop after it shows only what belongs to the
  // requested one.
  for (ToothID id : GetToothIDsOfArch(kBothArch)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (tooth) tooth->GetToothActor()->VisibilityOff();
    if (!tooth || tooth->GetIsPullOut())
      if (ToothObject* stand = pontic(id)) stand->GetToothActor()->VisibilityOff();
  }
  for (ToothID id : GetToothIDsOfArch(arch)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth || tooth->GetIsPullOut()) {
      if (ToothObject* stand = pontic(id)) stand->GetToothActor()->VisibilityOn();
      continue;
    }
    tooth->GetToothActor()->VisibilityOn();
    // Showing the teeth again also refreshes the handle, but not for a locked tooth, which has
    // none.
    if (id == m_selectedToothId && m_toothAxis && !tooth->GetLockState()) m_toothAxis->UpdateAxisVisibility();
  }
  Render();
  if (arch == kBothArch) return;
  // A selected tooth must not stay selected in a hidden jaw; calling the toggle with its own actor
  // deselects it.
  if (ToothObject* selected = GetSelectedTooth())
    if (GetArchTypeOfTooth(m_selectedToothId) != arch) SelectSingleTooth(selected->GetToothActor());
  // Judged by the key tooth alone: a group survives when its key tooth is in the visible jaw, even
  // with members in the other.
  if (!m_groupMoveIds.empty() && GetArchTypeOfTooth(m_groupMoveIds.front()) != arch) CancelSelectGroupMoveIds();
}
