// Pull-out and put-back, the lock button, implants and the single-tooth view.
#include <cmath>
#include <string>

#include <vtkActor.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>

#include "core/ImageButtonObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/RenderWindowManager.h"
#include "core/ToothAxisObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "movement/MoveToothFB.h"

namespace {

constexpr double kGrey = 200.0 / 255.0;

// With both arches visible any tooth passes; otherwise its arch must be the visible one.
bool ShownIn(ArchType visible, ToothID id) { return visible == kBothArch || visible == GetArchTypeOfTooth(id); }

// Carries a point through the tooth actor's user transform into the scene; without a transform it
// comes back unchanged.
CVector3d ThroughActor(ToothObject* tooth, const CVector3d& p) {
  double q[3] = {p[0], p[1], p[2]};
  if (vtkLinearTransform* t = tooth->GetToothActor()->GetUserTransform()) t->TransformPoint(q, q);
  return CVector3d(q[0], q[1], q[2]);
}

}  // namespace

void MoveToothFB::PullOutTooth(const int& fdi) {
  const ToothID id = FDIToToothID(fdi);
  // Numbers that do not map to an id from 1 to 32 are ignored before any tooth is looked up.
  ToothObject* tooth = id >= 1 && id <= 32 ? Tooth(id) : nullptr;
  if (!tooth) return;
  tooth->SetIsPullOut(true);
  tooth->UpdateColor();
  tooth->GetToothActor()->VisibilityOff();
  if (m_functionBlockManager) {
    // The other blocks are told after the tooth itself is flagged and hidden, first of the
    // pull-out and then of a move.
    m_functionBlockManager->OnPullOutTooth(id);
    m_functionBlockManager->OnTeethMove({id});
  }
  if (m_renderWindowManager) Render();
}

void MoveToothFB::ResetPullTooth(const int& fdi) {
  const ToothID id = FDIToToothID(fdi);
  ToothObject* tooth = id >= 1 && id <= 32 ? Tooth(id) : nullptr;
  if (!tooth || !m_molvraData || m_molvraData->GetVisibleArch() == kNoArch) return;
  tooth->SetIsPullOut(false);
  tooth->SetIsValid(false);
  // A tooth put back into a hidden arch stays hidden.
  tooth->GetToothActor()->SetVisibility(ShownIn(m_molvraData->GetVisibleArch(), id));
  if (m_functionBlockManager) {
    m_functionBlockManager->OnUnPullOutTooth(id);
    m_functionBlockManager->OnTeethMove({id});
  }
  if (m_renderWindowManager) Render();
}

void MoveToothFB::SendToothStatusForPullout(ArchType arch, TeethInfoForPullout& info) {
  if (MouthObject* mouth = Mouth()) mouth->GetTeethInfoForPullout(arch, info);
}

void MoveToothFB::SetImplantTeethColor() {
  int implants = 0;
  for (ToothID id : GetToothIDsOfArch(kBothArch)) {
    ToothObject* tooth = Tooth(id);
    if (!tooth || tooth->GetToothType() != TOOTH_TYPE_IMPLANT) continue;
    // The same grey that ToggleToothLock gives to a locked tooth.
    tooth->SetColor(kGrey, kGrey, kGrey, 1.0);
    ++implants;
  }
  LOG_INFO("implants greyed: ", implants);
}

void MoveToothFB::ShowMessageBox() {
  // Without data the language is -1, which matches neither text, so the second string stays empty.
  const LanguageType language = m_molvraData ? m_molvraData->GetLanguageType() : -1;
  std::string message[2] = {"critical", ""};
  if (language == 1) message[1] = "The implant is a non moving tooth. ";
  if (language == 0) message[1] = "\u79cd\u690d\u4f53\u4e3a\u975e\u79fb\u52a8\u7259\u9f7f.";
  NotifyObserver(SC_SHOW_MESSAGE_BOX, message);
}

// Switching on hides the other teeth and needs a key tooth; switching off works without one and
// also resets the camera.
bool MoveToothFB::ShowSingleTooth(bool on) {
  const ToothID key = GetKeyToothId();
  if (on && key == kNoTooth) return false;
  const ArchType visible = m_molvraData ? m_molvraData->GetVisibleArch() : kBothArch;
  for (ToothID id : GetToothIDsOfArch(kBothArch)) {
    ToothObject* tooth = Tooth(id);
    // Pulled-out teeth and teeth of a hidden arch are skipped, so switching off does not bring
    // them back.
    if (!tooth || tooth->GetIsPullOut() || !ShownIn(visible, id)) continue;
    if (on && id != key) tooth->GetToothActor()->VisibilityOff();
    if (!on) tooth->GetToothActor()->VisibilityOn();
  }
  if (m_functionBlockManager) m_functionBlockManager->OnSetSingleToothVisible(on);
  if (!on && m_renderWindowManager) m_renderWindowManager->GetRenderer()->ResetCamera();
  if (m_renderWindowManager) Render();
  return true;
}

void MoveToothFB::SetIsShowToothLockButton(bool on) {
  m_isShowToothLockButton = on;
  MouthObject* mouth = Mouth();
  if (!mouth) return;
  if (on) {
    // A tooth that is already selected gets its button now, as OnToothSelect runs only on a new
    // selection.
    if (ToothObject* selected = mouth->GetSelectedTooth()) ShowToothLockButton(selected->GetToothID());
    return;
  }
  if (ToothObject* selected = GetSelectedTooth()) SelectSingleTooth(selected->GetToothActor());
  CancelSelectGroupMoveIds();
}

void MoveToothFB::OnToothSelect(const ToothID& id) {
  if (m_isShowToothLockButton) ShowToothLockButton(id);
}

void MoveToothFB::ShowToothLockButton(ToothID id) {
  ToothObject* tooth = Tooth(id);
  if (!tooth) return;
  double w = 0.0, h = 0.0;
  m_lockButton->GetImageSize(0, w, h);
  CoordinateSystem* cs = tooth->GetCoordinateSystem();
  cs->UpdateTransform();
  const CVector3d a2 = cs->GetWorldAxis2();
  const CVector3d a3 = cs->GetWorldAxis3();
  ToothFeatureObject* feature = Mouth() ? Mouth()->GetToothFeatureObject(id) : nullptr;
  // The anchor is the feature's FA point when there is one, else the coordinate system's origin,
  // both carried along with the moved tooth.
  const CVector3d b = ThroughActor(tooth, feature ? feature->GetFAPoint() : cs->GetPoint(ROTATE_CENTER_ORIGIN));
  CVector3d p = b + a2 * 10.0;
  const double cosine = a2.Length() > 0.0 ? a2[0] / a2.Length() : 1.0;
  // When the second axis points more than 100 degrees away from world x, the offset depends on the
  // image width. With a2 = (-1, 0, 0) and w = 6 it is 11 with a feature and 16 without, instead of
  // 10. A zero-length axis counts as 0 degrees.
  if (std::acos(std::max(-1.0, std::min(1.0, cosine))) * 180.0 / M_PI > 100.0)
    p = b + a2 * (w + (feature ? 5.0 : 10.0));
  p = p - a3 * 10.0;
  m_lockButton->SetPosition(p[0], p[1], p[2]);
  m_lockButton->SetVisible(true);
  // The image must match the lock state, because ToggleToothLock reads the state from the image
  // shown.
  if (tooth->GetLockState())
    m_lockButton->ShowSecondImage();
  else
    m_lockButton->ShowFirstImage();
  m_lockButton->FaceCamera();
}

// Switches by the image shown rather than by the tooth's own lock state. The image changes even
// when no tooth is selected; the lock, colour and handle follow only for a selected one.
void MoveToothFB::ToggleToothLock() {
  MouthObject* mouth = Mouth();
  ToothObject* selected = mouth ? mouth->GetSelectedTooth() : nullptr;
  if (m_lockButton->IsSecondImageShown()) {
    m_lockButton->ShowFirstImage();
    if (!selected) return;
    selected->SetLockState(false);
    selected->SetColor(163.0 / 255.0, 1.0, 1.0, 1.0);
    PlaceAxisOn(selected);
  } else {
    m_lockButton->ShowSecondImage();
    if (!selected) return;
    selected->SetLockState(true);
    selected->SetColor(kGrey, kGrey, kGrey, 1.0);
    // With the handle hidden a locked tooth offers nothing to drag, and MousePressMove does not
    // place it again until the lock is released.
    if (m_toothAxis) m_toothAxis->HideAxis();
  }
}
