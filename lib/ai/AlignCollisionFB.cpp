/*
 * Shows a label between neighbouring teeth with the overlap (IPR) or gap there, and moves teeth
 * when a label is clicked. Labels, anchors and kinds are keyed by the first tooth of each pair.
 * Label values carry the opposite sign of the contact distance: an overlap of -0.2 reads 0.2, a
 * gap of 0.1 reads -0.1. Clicks and panel operations pass through MoveWithCollision, and the text
 * changes only after the move succeeds. Moves made elsewhere arrive in OnTeethMove, which
 * recomputes collisions and refreshes the labels. Opening must compute collisions before labels
 * are created and filled.
 */
#include "ai/AlignCollisionFB.h"

#include <cmath>

#include <vtkActor.h>
#include <vtkDataSet.h>
#include <vtkLinearTransform.h>
#include <vtkPolyData.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "arch/AlignTeethObject.h"
#include "attachment/IprObject.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"

namespace {

constexpr double kStep = 0.1;
// The two added amounts are contact distances, not label values: negative means overlap, so
// AddIprGap negates them for the label.
constexpr double kAddedIpr = -0.2;
constexpr double kAddedGap = 0.1;

CVector3d Apply(vtkLinearTransform* t, const CVector3d& p) {
  if (!t) return p;
  double out[3];
  t->TransformPoint(p.Data(), out);
  return CVector3d(out);
}

bool Usable(ToothObject* tooth) { return tooth && !tooth->GetIsPullOut(); }

bool InJaw(ToothID key, ArchType jaw) {
  return jaw == kBothArch || (jaw == kUpperArch && key >= 1 && key <= 16) ||
         (jaw == kLowerArch && key >= 17 && key <= 32);
}

// The crown's box centre placed by the tooth actor's transform.
CVector3d CrownCentre(ToothObject* tooth) {
  // An empty crown counts as centred on its local origin. The actor's transform is preferred; the
  // tooth's coordinate system serves when the actor has none.
  vtkPolyData* crown = tooth->GetCrownPolyData();
  const CVector3d centre = crown && crown->GetNumberOfPoints() > 0 ? CVector3d(crown->GetCenter()) : CVector3d();
  vtkActor* actor = tooth->GetToothActor();
  vtkLinearTransform* t = actor ? vtkLinearTransform::SafeDownCast(actor->GetUserTransform()) : nullptr;
  return Apply(t ? t : tooth->GetCoordinateSystem()->GetTransform().Get(), centre);
}

}  // namespace

AlignCollisionFB::AlignCollisionFB() { m_type = FB_ALIGN_COLLISION; }

AlignCollisionFB::~AlignCollisionFB() = default;

void AlignCollisionFB::OnFBInit() {
  m_moveFront = true;
  m_pointsShown = true;
  m_collisionBlockWasOpen = false;
}

// The labels are raw pointers created in InitIprObject and owned by m_labels, so they are deleted
// here; closing the block only hides them.
void AlignCollisionFB::OnFBExit() {
  for (auto& entry : m_labels) delete entry.second;
  m_labels.clear();
}

IprObject* AlignCollisionFB::Label(ToothID key) const {
  auto found = m_labels.find(key);
  return found == m_labels.end() ? nullptr : found->second;
}

NeighborhoodType AlignCollisionFB::GetNeighborhoodType(ToothID key) const {
  auto found = m_kinds.find(key);
  return found == m_kinds.end() ? NEIGHBORHOOD_CONTACT : found->second;
}

// ---------------------------------------------------------------------------
// Lifecycle.

void AlignCollisionFB::OnFBOpen() {
  AlignTeethObject* align = m_molvraData ? m_molvraData->GetAlignTeethObject() : nullptr;
  if (!align) return;
  for (ArchType jaw : {kUpperArch, kLowerArch})
    if (GetArchExist(jaw)) {
      // Anchors are taken from the stored contact points and the texts from the stored distances,
      // so both jaws are computed before InitIprObject and UpdateCollisionText run.
      const std::vector<ToothID>& ids = GetToothIDsOfArch(jaw);
      align->CalcNeighbourCollisions(std::vector<int>(ids.begin(), ids.end()));
    }
  InitIprObject(kBothArch);
  for (ArchType jaw : {kUpperArch, kLowerArch})
    if (GetArchExist(jaw)) UpdateCollisionText(GetToothIDsOfArch(jaw));
  OnArchVisible(m_molvraData->GetVisibleArch());
  Render();
  AbstractFunctionBlock* collision =
      m_functionBlockManager ? m_functionBlockManager->GetFunctionBlock(FB_TEETH_COLLISION) : nullptr;
  // Remembered so that OnFBClose reopens the other collision block only if it was open before.
  m_collisionBlockWasOpen = collision && collision->GetIsFBOpened();
  if (m_collisionBlockWasOpen) m_functionBlockManager->CloseFunctionBlock(FB_TEETH_COLLISION);
  OnArchVisible(m_molvraData->GetVisibleArch());
}

void AlignCollisionFB::OnFBClose() {
  // Hands the label values back as contact distances with the sign turned: a label of 0.2 is
  // stored as -0.2. Hidden labels are included, so pairs in contact are stored too.
  std::map<int, double> values;
  for (const auto& entry : m_labels) values[entry.first] = -entry.second->GetIprValue();
  AlignTeethObject* align = m_molvraData ? m_molvraData->GetAlignTeethObject() : nullptr;
  if (align) align->SetContactValues(values);
  SetSingleArchIPRValueDispActorShorOrHidden(kUpperArch, false);
  Render();
  SetSingleArchIPRValueDispActorShorOrHidden(kLowerArch, false);
  Render();
  if (align)
    for (ArchType jaw : {kUpperArch, kLowerArch})
      if (GetArchExist(jaw)) align->FitArchToTeeth(jaw);
  if (m_collisionBlockWasOpen && m_functionBlockManager) m_functionBlockManager->OpenFunctionBlcok(FB_TEETH_COLLISION);
  Render();
}

void AlignCollisionFB::OnArchVisible(const ArchType& arch) {
  if (!GetIsFBOpened()) return;
  const bool upper = arch == kBothArch || arch == kUpperArch;
  const bool lower = arch != kUpperArch;
  SetSingleArchIPRValueDispActorShorOrHidden(kUpperArch, upper);
  Render();
  SetSingleArchIPRValueDispActorShorOrHidden(kLowerArch, lower);
  Render();
  if (m_renderWindowManager && m_renderWindowManager->GetRenderer())
    m_renderWindowManager->GetRenderer()->ResetCameraClippingRange();
}

void AlignCollisionFB::OnTeethMove(const std::vector<ToothID>& teeth) {
  if (teeth.empty()) return;
  auto mark = m_movedMarks.find(teeth.front());
  // MoveWithCollision marks its moved teeth before sending out the notification. A marked first
  // tooth therefore means this block made the move and has handled its labels, and recomputing is
  // skipped. The marks are then cleared, so the next move from elsewhere is measured again.
  if (mark == m_movedMarks.end() || !mark->second) {
    if (AlignTeethObject* align = m_molvraData ? m_molvraData->GetAlignTeethObject() : nullptr)
      align->CalcNeighbourCollisions(std::vector<int>(teeth.begin(), teeth.end()));
    UpdateCollisionText(teeth);
  }
  for (ToothID id : teeth) m_movedMarks[id] = false;
}

// ---------------------------------------------------------------------------
// Input.

bool AlignCollisionFB::MousePress(MouseEvent /*button*/) { return false; }

// Works only while a single jaw is visible. Labels are tested in key order and the first one hit
// takes the click: arrows change the value by one step, the green label adds IPR, the red one
// removes it. True means that a label was hit and handled.
bool AlignCollisionFB::MouseRelease(MouseEvent button) {
  if (!GetIsFBOpened() || button != MOUSE_LEFT || !m_molvraData || !m_renderWindowManager) return false;
  const ArchType visible = m_molvraData->GetVisibleArch();
  if (visible != kUpperArch && visible != kLowerArch) return false;
  vtkRenderWindowInteractor* rwi = m_renderWindowManager->GetRenderWindowInteractor();
  if (!rwi) return false;
  const int x = rwi->GetEventPosition()[0];
  const int y = rwi->GetEventPosition()[1];
  const CVector3d display(x, y, 1.0);
  for (const auto& entry : m_labels) {
    const ToothID key = entry.first;
    IprObject* label = entry.second;
    bool up = false;
    if (label->PickPoint(display, up)) {
      const double value = label->GetIprValue();
      const NeighborhoodType kind = GetNeighborhoodType(key);
      // A label at 0.2 raised one step asks for a contact distance of -0.3 and then reads 0.3. For
      // IPR the step from 0.4 to 0.5 is allowed, while 0.5 to 0.6 passes the 0.55 limit and is
      // refused.
      if (up) {
        if (kind == NEIGHBORHOOD_IPR && value + kStep > 0.55) return false;
        if (MoveOnMovingSide(key, -(value + kStep))) SetIPRVectorText(key, value + kStep, kind);
      } else if (MoveOnMovingSide(key, -(value - kStep))) {
        SetIPRVectorText(key, value - kStep, kind);
      }
      Render();
      return true;
    }
    if (label->IsPickedGreenLabel(x, y)) {
      AddIprGap(label, NEIGHBORHOOD_IPR);
      Render();
      return true;
    }
    if (label->IsPickedRedLabel(x, y)) {
      DeleteIprGap(label);
      Render();
      return true;
    }
  }
  return false;
}

void AlignCollisionFB::UpdateLabelPositions() {
  for (auto& entry : m_labels) entry.second->UpdatePosition();
}

bool AlignCollisionFB::MousePressMove(MouseEvent button) {
  if (GetIsFBOpened() && (button == MOUSE_LEFT || button == MOUSE_MIDDLE)) {
    UpdateLabelPositions();
    Render();
  }
  return false;
}

bool AlignCollisionFB::MouseWheelRolling(bool /*forward*/) {
  if (GetIsFBOpened()) {
    UpdateLabelPositions();
    Render();
  }
  return false;
}

void AlignCollisionFB::OnViewChange() {
  if (GetIsFBOpened()) UpdateLabelPositions();
}

void AlignCollisionFB::OnResizeEvent(int /*width*/, int /*height*/) {
  if (GetIsFBOpened()) UpdateLabelPositions();
}

// ---------------------------------------------------------------------------
// Panel operations.

void AlignCollisionFB::AlignNoIPR() {
  // The labels are picked before the first move, because each DeleteIprGap moves teeth and can
  // change values while the map is being walked.
  std::vector<IprObject*> labels;
  for (const auto& entry : m_labels)
    if (entry.second->GetIprValue() > 0) labels.push_back(entry.second);
  for (IprObject* label : labels) DeleteIprGap(label);
  Render();
}

void AlignCollisionFB::AlignNoGap() {
  std::vector<IprObject*> labels;
  for (const auto& entry : m_labels)
    if (entry.second->GetIprValue() < 0) labels.push_back(entry.second);
  for (IprObject* label : labels) DeleteIprGap(label);
  Render();
}

void AlignCollisionFB::SetIprObjectPointVisible(bool show) {
  m_pointsShown = show;
  const ArchType visible = m_molvraData ? m_molvraData->GetVisibleArch() : kNoArch;
  for (ToothID id = 1; id <= 32; ++id) {
    IprObject* label = Label(id);
    if (!label || !m_anchors.count(id)) continue;
    label->SetPointVisible(show && (visible == kBothArch || visible == GetArchTypeOfTooth(id)));
  }
  Render();
}

// ---------------------------------------------------------------------------
// Values.

void AlignCollisionFB::SetIPRVectorText(ToothID key, double value, NeighborhoodType kind) {
  // The kind is recorded even when the pair has no label. Values from 1e-5 up are drawn in red as
  // IPR, zero and gaps in blue. The label is made visible here, so a caller that wants it hidden
  // must do so afterwards.
  m_kinds[key] = kind;
  IprObject* label = Label(key);
  if (!label) return;
  label->SetIprValue(value);
  label->SetVisible(true);
  const CVector3d colour = value >= 1e-5 ? CVector3d(1, 0, 0) : CVector3d(0, 0, 1);
  label->SetRedState(true);
  label->SetLabelVisible(true);
  label->SetTextProperty(colour);
}

void AlignCollisionFB::AddIprGap(IprObject* label, NeighborhoodType kind) {
  const ToothID key = label->GetToothId();
  const double target = kind == NEIGHBORHOOD_IPR ? kAddedIpr : kAddedGap;
  if (!MoveOnMovingSide(key, target)) return;
  SetIPRVectorText(key, -target, kind);
  label->SetVisible(true);
  label->SetRedState(true);
}

void AlignCollisionFB::DeleteIprGap(IprObject* label) {
  const ArchType visible = m_molvraData ? m_molvraData->GetVisibleArch() : kNoArch;
  const ToothID key = label->GetToothId();
  // Distance 0 brings the pair into plain contact. If the move fails, the label keeps its value;
  // otherwise it is hidden and its point is shown in its place, provided the jaw is visible.
  if (!MoveOnMovingSide(key, 0.0)) return;
  SetIPRVectorText(key, 0.0, NEIGHBORHOOD_CONTACT);
  label->SetVisible(false);
  label->SetRedState(false);
  if (visible == kBothArch || visible == GetArchTypeOfTooth(key)) label->SetPointVisible(true);
}

void AlignCollisionFB::UpdateCollisionText(const std::vector<ToothID>& teeth) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  AlignTeethObject* align = m_molvraData ? m_molvraData->GetAlignTeethObject() : nullptr;
  if (!mouth || !align) return;
  // Pulled or absent teeth are passed over, but the first tooth without a next one ends the walk,
  // so the order of the list matters.
  for (ToothID t : teeth) {
    if (!Usable(mouth->GetToothObject(t))) continue;
    if (!mouth->GetNextTooth(t, true)) break;
    const auto& collisions = align->GetCollisionMap();
    auto found = collisions.find(t);
    const double d = found == collisions.end() ? 0.0 : found->second.m_Distance;
    // The limit just under 0.05 lets a distance of 0.05 count despite rounding. A distance of
    // -0.12 becomes an IPR label of 0.12 and 0.08 a gap label of -0.08. At 0.03 a label that still
    // has a value is cleared through DeleteIprGap, which moves the teeth into contact.
    if (std::fabs(d) > 0.04999) {
      SetIPRVectorText(t, -d, d > 0 ? NEIGHBORHOOD_GAP : NEIGHBORHOOD_IPR);
    } else if (IprObject* label = Label(t)) {
      if (std::fabs(label->GetIprValue()) > 0.001) DeleteIprGap(label);
    }
  }
}

// Kept for the callers of the earlier label refresh; the labels follow the moves elsewhere.
void AlignCollisionFB::UpdateIprObject(std::vector<ToothID> /*teeth*/) {}

// Recomputes the anchors, then creates labels only for pairs that have none, starting hidden at
// value 0. Existing labels keep their values and are just placed again, so this can run at every
// opening.
void AlignCollisionFB::InitIprObject(ArchType jaw) {
  if (!m_molvraData || !m_renderWindowManager) return;
  if (jaw == kBothArch) {
    m_anchors.clear();
    ComputeMidpointOfFALineWithTwoAdjacentTeeth(kUpperArch);
    ComputeMidpointOfFALineWithTwoAdjacentTeeth(kLowerArch);
  } else {
    ComputeMidpointOfFALineWithTwoAdjacentTeeth(jaw);
  }
  const std::string folder = m_molvraData->GetExePath(true);
  for (const auto& entry : m_anchors) {
    const ToothID key = entry.first;
    if (!Label(key)) {
      auto* label = new IprObject(m_renderWindowManager->GetRenderer(), folder, key, 0.0f, entry.second);
      label->InitActors();
      m_labels[key] = label;
      label->SetVisible(false);
    }
    SetOneItemPosition(key);
  }
}

void AlignCollisionFB::SetOneSetOfIPRValueDispActorShorOrHidden(ToothID key, bool show) {
  IprObject* label = Label(key);
  if (!label) return;
  SetOneItemPosition(key);
  // A label of a jaw without end teeth has no place and stays hidden.
  CVector3d middle;
  if (show && RemoteTeethMiddlePoint(key >= 17 ? kLowerArch : kUpperArch, middle)) {
    // A value below 0.05 hides the label, yet its point may still show, since the point follows
    // m_pointsShown alone.
    label->SetVisible(std::fabs(label->GetIprValue()) >= 0.05);
    label->SetPointVisible(m_pointsShown);
  } else {
    label->SetVisible(false);
    label->SetPointVisible(false);
  }
}

void AlignCollisionFB::SetSingleArchIPRValueDispActorShorOrHidden(ArchType jaw, bool show) {
  for (const auto& entry : m_anchors)
    if (InJaw(entry.first, jaw)) SetOneSetOfIPRValueDispActorShorOrHidden(entry.first, show);
  Render();
}

void AlignCollisionFB::SetIPRValueActor(ToothID key, const CVector3d& anchor, const CVector3d& offset) {
  if (IprObject* label = Label(key)) label->SetPosition(anchor, offset);
}

// ---------------------------------------------------------------------------
// Anchors, placement and the collision moves.

bool AlignCollisionFB::Anchor(ToothID key, CVector3d& anchor) const {
  // Finds where a pair's label belongs: midway between the two crown centres, or midway between
  // the stored contact points when there are any. Contact points supply only x and z; the height y
  // stays that of the crown centres. False means there is no such pair.
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  AlignTeethObject* align = m_molvraData ? m_molvraData->GetAlignTeethObject() : nullptr;
  if (!mouth) return false;
  ToothObject* tooth = mouth->GetToothObject(key);
  ToothObject* next = mouth->GetNextTooth(key, true);
  if (!tooth || !next) return false;
  const CVector3d m1 = (CrownCentre(tooth) + CrownCentre(next)) * 0.5;
  anchor = m1;
  if (!align) return true;
  const auto& collisions = align->GetCollisionMap();
  auto found = collisions.find(key);
  if (found == collisions.end()) return true;
  // Stored contact points are scene points before the jaw transform.
  vtkLinearTransform* jaw = mouth->GetArchObject(GetArchTypeOfTooth(key))->GetArchTransform();
  const CVector3d p = Apply(jaw, found->second.m_PointOnFirst);
  const CVector3d q = Apply(jaw, found->second.m_PointOnSecond);
  anchor = (p + q) * 0.5;
  anchor[1] = m1[1];
  return true;
}

void AlignCollisionFB::ComputeMidpointOfFALineWithTwoAdjacentTeeth(ArchType jaw) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth || (jaw != kUpperArch && jaw != kLowerArch)) return;
  // The arch value itself forms the ids, so this depends on kUpperArch being 0 and kLowerArch 1:
  // ids 1 to 16 and 17 to 32.
  for (ToothID key = jaw * 16 + 1; key <= jaw * 16 + 16; ++key) {
    ToothObject* tooth = mouth->GetToothObject(key);
    ToothObject* next = mouth->GetNextTooth(key, true);
    if (!Usable(tooth) || !Usable(next)) continue;
    CVector3d anchor;
    if (Anchor(key, anchor)) m_anchors[key] = anchor;
  }
}

bool AlignCollisionFB::RemoteTeethMiddlePoint(ArchType jaw, CVector3d& middle) const {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth || (jaw != kUpperArch && jaw != kLowerArch)) return false;
  const int base = jaw * 16;
  ToothObject* first = nullptr;
  ToothObject* last = nullptr;
  // The two searches overlap at places 7 to 10, so a jaw with a single tooth there uses it as both
  // ends. An upper jaw with only teeth 11 to 16 finds no first tooth and has no middle point. The
  // result does not include the jaw transform, which SetOneItemPosition adds.
  for (ToothID id = base + 1; id <= base + 10 && !first; ++id) first = mouth->GetToothObject(id);
  for (ToothID id = base + 16; id >= base + 7 && !last; --id) last = mouth->GetToothObject(id);
  if (!first || !last) return false;
  auto centre = [](ToothObject* tooth) {
    vtkPolyData* mesh = tooth->GetToothPolyData();
    const CVector3d c = mesh && mesh->GetNumberOfPoints() > 0 ? CVector3d(mesh->GetCenter()) : CVector3d();
    return Apply(tooth->GetCoordinateSystem()->GetTransform(), c);
  };
  middle = (centre(first) + centre(last)) * 0.5;
  return true;
}

CVector3d AlignCollisionFB::ComputeRemoteTeethMiddlePoint(ArchType jaw) {
  CVector3d middle;
  if (!RemoteTeethMiddlePoint(jaw, middle)) return CVector3d();
  return middle;
}

void AlignCollisionFB::SetOneItemPosition(ToothID key) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  auto anchor = m_anchors.find(key);
  if (!mouth || anchor == m_anchors.end()) return;
  const ArchType jaw = key >= 17 ? kLowerArch : kUpperArch;
  CVector3d middle;
  if (!RemoteTeethMiddlePoint(jaw, middle)) {
    LOG_INFO("no end tooth in jaw ", jaw, ": label ", key, " is not placed");
    return;
  }
  const CVector3d c = Apply(mouth->GetArchObject(jaw)->GetArchTransform(), middle);
  const CVector3d a = anchor->second;
  // An anchor on the jaw's middle point gives no outward direction, so the label stays where it
  // was.
  if ((a - c).Length() <= 0) return;
  const CVector3d d = (a - c).UnitVector();
  const CVector3d z(0, 0, 1);
  const CVector3d axis = z.CrossVector(d);
  // Builds the turn from z to the outward direction d, so that (0, 0, 12) lands 12 beyond the
  // anchor. With c at the origin and a = (20, 0, 0), the turn is 90 degrees about y and offset is
  // (32, 0, 0). The clamp keeps rounding from pushing acos out of its range.
  const double angle = std::acos(std::max(-1.0, std::min(1.0, z.Dot(d)))) * 180.0 / 3.14159;
  auto t = vtkSmartPointer<vtkTransform>::New();
  t->PostMultiply();
  // Along z there is no axis to turn about: straight on, or half a turn about x.
  if (axis.Length() > 1e-12)
    t->RotateWXYZ(angle, axis.Data());
  else if (d[2] < 0)
    t->RotateX(180);
  t->Translate(a.Data());
  const CVector3d offset = Apply(t, CVector3d(0, 0, 12));
  SetIPRValueActor(key, a, offset);
}

bool AlignCollisionFB::MoveOnMovingSide(ToothID key, double target) {
  return m_moveFront ? MoveFrontTeethWithCollision(key, target) : MoveBackTeethWithCollision(key, target);
}

bool AlignCollisionFB::MoveFrontTeethWithCollision(ToothID key, double target) {
  return MoveWithCollision(key, target, true);
}

bool AlignCollisionFB::MoveBackTeethWithCollision(ToothID key, double target) {
  return MoveWithCollision(key, target, false);
}

// The one path by which this block moves teeth. target is the wanted contact distance, negative
// for overlap; the front side is rotated and the back side moved. On false neither labels nor
// marks have been touched, and callers must leave their text alone.
bool AlignCollisionFB::MoveWithCollision(ToothID key, double target, bool front) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  AlignTeethObject* align = m_molvraData ? m_molvraData->GetAlignTeethObject() : nullptr;
  if (!mouth || !align) return false;
  std::vector<int> moved;
  const bool ok =
      front ? align->RotateTeethToContact(key, target, moved, false) : align->MoveTeethToContact(key, target, moved);
  if (!ok) return false;
  for (int t : moved) {
    // Only pairs that already have an anchor are renewed, so a move never adds a pair without a
    // label.
    if (m_anchors.count(t) && mouth->GetNextTooth(t, true)) {
      CVector3d anchor;
      if (Anchor(t, anchor)) m_anchors[t] = anchor;
      SetOneItemPosition(t);
    }
    // Has to be set before OnTeethMove below, or this block would take its own move for one from
    // elsewhere and measure it again.
    m_movedMarks[t] = true;
  }
  const std::vector<ToothID> teeth(moved.begin(), moved.end());
  if (m_functionBlockManager) m_functionBlockManager->OnTeethMove(teeth);
  mouth->PushMovementInfo();
  mouth->SaveEnvironmentStateBeforeClose();
  return true;
}
