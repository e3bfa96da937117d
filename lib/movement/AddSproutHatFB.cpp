/*
 * Lets the user choose one or two teeth, put an eruption cap on them, and scale, slide or turn a
 * selected cap with an axis handle drawn in the mask renderer. A double click selects; a press on
 * the handle stores the part hit in m_PickedPart; each move then turns the last two mouse
 * positions into a new scale or a change of the cap's frame; the release bakes and saves the
 * result and clears the part. The caps live in SproutHatObject, and a key or part of -1 means
 * none. The block has to be opened before it reacts to the mouse, since OnFBOpen creates the
 * handle.
 */
#include "movement/AddSproutHatFB.h"

#include <algorithm>
#include <cmath>

#include <vtkActor.h>
#include <vtkCellPicker.h>
#include <vtkMatrix4x4.h>
#include <vtkPlane.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "anatomy/ArchSproutHatObject.h"
#include "anatomy/SproutHatObject.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/MeshPathUtils.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothAxisObject.h"
#include "core/ToothObject.h"
#include "korvel/CTransformAssistant.h"
#include "movement/MoveToothFB.h"

namespace {

// Scale factors a cap keeps to along each of its axes.
constexpr double kSmallestScale = 0.5;
constexpr double kLargestScale = 3.0;

// Leaves out the translation, unlike MapPoint, but keeps any scale in the transform, so the result
// need not have length 1 and callers normalise it where length matters.
CVector3d MapDirection(vtkLinearTransform* t, const CVector3d& v) {
  double out[3];
  t->TransformVector(v.Data(), out);
  return CVector3d(out);
}

CVector3d MapPoint(vtkLinearTransform* t, const CVector3d& p) {
  double out[3];
  t->TransformPoint(p.Data(), out);
  return CVector3d(out);
}

// Takes 0, 1 or 2; any other index gives the third axis.
CVector3d LocalAxis(CoordinateSystem* frame, int index) {
  return index == 0 ? frame->GetAxis1() : index == 1 ? frame->GetAxis2() : frame->GetAxis3();
}

}  // namespace

AddSproutHatFB::AddSproutHatFB() { m_type = FB_ADD_SPROUT_HAT; }

AddSproutHatFB::~AddSproutHatFB() = default;

// This is the tooth selected in the move block, not one of m_SelectedTeeth. Null when there is no
// manager, no such block, or nothing is selected there.
ToothObject* AddSproutHatFB::GetSelectedTooth() const {
  auto* move = m_functionBlockManager
                   ? dynamic_cast<MoveToothFB*>(m_functionBlockManager->GetFunctionBlock(FB_MOVE_TOOTH))
                   : nullptr;
  return move ? move->GetSelectedTooth() : nullptr;
}

void AddSproutHatFB::OnFBOpen() {
  auto* move = m_functionBlockManager
                   ? dynamic_cast<MoveToothFB*>(m_functionBlockManager->GetFunctionBlock(FB_MOVE_TOOTH))
                   : nullptr;
  if (move) {
    // The selected tooth's move is worked out and the group selection dropped while the move block
    // is still open. The block is closed afterwards even when no tooth was selected.
    if (ToothObject* selected = move->GetSelectedTooth()) {
      move->CalculateToothMoveInfo(selected->GetToothID(), true);
      move->SetIsOpenToothAdjustFBFlag(true);
      move->CancelSelectGroupMoveIds();
    }
    move->CloseFunctionBlock();
  }
  if (m_renderWindowManager && m_renderWindowManager->GetMaskRenderer()) {
    // The handle leaves its parts in the view when it goes.
    if (m_AxisObject)
      for (const auto& [id, part] : m_AxisObject->GetParts())
        m_renderWindowManager->GetMaskRenderer()->RemoveActor(part);
    // Assigning destroys the former handle and its list of parts, so the parts have to be out of
    // the renderer by now. Without a mask renderer no handle is made, which is why its users test
    // for null.
    m_AxisObject = std::make_unique<ToothAxisObject>(m_renderWindowManager->GetMaskRenderer());
    m_AxisObject->SetAdjustCoordinateMode(false);
    m_AxisObject->SetPartSwitchEnable(false);
  }
  SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr;
  if (caps && m_renderWindowManager) caps->SetRenderer(m_renderWindowManager->GetRenderer());
  // Each opening starts with nothing selected and no handle part held.
  m_PickedPart = -1;
  m_SelectedTeeth.clear();
  m_SelectedSproutHat = -1;
}

void AddSproutHatFB::OnFBClose() {
  if (m_SelectedSproutHat != -1) {
    HideAxis();
    m_SelectedSproutHat = -1;
  }
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  // Selected teeth carry the highlight from SelectSingleTooth. Their colours are put back before
  // the list is cleared, because the ids are lost after that.
  for (ToothID id : m_SelectedTeeth)
    if (ToothObject* tooth = mouth ? mouth->GetToothObject(id) : nullptr) tooth->UpdateColor();
  m_SelectedTeeth.clear();
  // A failed save is only logged; the block still closes and the move block still opens.
  if (mouth && !mouth->SaveEnvironmentStateBeforeClose()) LOG_WARNING("environment state not saved at closing");
  if (m_functionBlockManager) m_functionBlockManager->OpenFunctionBlcok(FB_MOVE_TOOTH);
  ReportAllTeethMoved();
}

void AddSproutHatFB::OnTeethMove(const std::vector<ToothID>& teeth) {
  if (SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr) caps->OnTeethMove(teeth);
}

// Reports ids 1 to 32 whether or not such a tooth exists, and draws once at the end.
void AddSproutHatFB::ReportAllTeethMoved() {
  std::vector<ToothID> all;
  for (ToothID id = 1; id <= 32; ++id) all.push_back(id);
  if (m_functionBlockManager) m_functionBlockManager->OnTeethMove(all);
  Render();
}

void AddSproutHatFB::ShowSproutWhenLoadData() {
  SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr;
  if (!caps || !m_renderWindowManager) {
    LOG_WARNING("no case or no view to show eruption caps in");
    return;
  }
  // Sets the renderer itself, so the caps can be shown after loading without this block having
  // been opened. It has to come before the actors are added.
  caps->SetRenderer(m_renderWindowManager->GetRenderer());
  caps->AddAllActorsToRenderer();
  LOG_INFO("eruption caps shown: ", caps->GetSproutHatCount(kUpperArch), " upper, ",
           caps->GetSproutHatCount(kLowerArch), " lower");
  m_renderWindowManager->Render();
}

// Appends to the caller's list without emptying it. The numbers are FDI ones, in the order of the
// internal ids 1 to 32.
void AddSproutHatFB::GetSproutHatVector(std::vector<int>& fdis) const {
  SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr;
  if (!caps) return;
  for (ToothID key = 1; key <= 32; ++key)
    if (caps->GetSproutHatTooth(key)) fdis.push_back(ToothIDToFDI(key));
}

// ---- the panel's calls ----

void AddSproutHatFB::AddSproutHat(int fdi) {
  SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr;
  // The cap is built on the teeth selected beforehand, so an empty selection or more than two
  // teeth end the call with nothing changed.
  if (!caps || m_SelectedTeeth.empty() || m_SelectedTeeth.size() > 2) return;
  const ToothID key = FDIToToothID(fdi);
  if (key < 1) return;
  if (!caps->AddSproutHat(key, m_SelectedTeeth)) return;
  // A new cap starts with an identity transform. It has to be placed before ShowAxisOn, which
  // reads the cap's frame and actor transform.
  caps->PlaceSproutHat(key, vtkSmartPointer<vtkTransform>::New());
  if (m_SelectedSproutHat != -1 && m_SelectedSproutHat != key) HideAxis();
  ShowAxisOn(key);
  m_SelectedSproutHat = key;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  for (ToothID id : m_SelectedTeeth)
    if (ToothObject* tooth = mouth ? mouth->GetToothObject(id) : nullptr) tooth->UpdateColor();
  // A copy is reported, so the list stays intact even if a receiver changes m_SelectedTeeth.
  const std::vector<ToothID> moved = m_SelectedTeeth;
  if (m_functionBlockManager) m_functionBlockManager->OnTeethMove(moved);
  m_SelectedTeeth.clear();
  Render();
}

void AddSproutHatFB::DeleteSproutHat(int fdi) {
  SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr;
  const ToothID key = FDIToToothID(fdi);
  if (caps && key >= 1) {
    if (ToothObject* cap = caps->GetSproutHatTooth(key)) {
      // The actor leaves the renderer first, since it can no longer be reached through the key
      // once the cap is deleted.
      if (m_renderWindowManager && m_renderWindowManager->GetRenderer())
        m_renderWindowManager->GetRenderer()->RemoveActor(cap->GetToothActor());
      caps->DeleteSproutHat(key);
    }
  }
  if (key >= 1 && key == m_SelectedSproutHat) {
    m_SelectedSproutHat = -1;
    HideAxis();
  }
  // Runs even if there was no cap with this number.
  ReportAllTeethMoved();
}

void AddSproutHatFB::SetSproutHatVisible(bool visible) {
  // Remembered so that a later change of the visible jaw in OnArchVisible does not bring hidden
  // caps back.
  m_IsSproutHatVisible = visible;
  SetSproutHatVisible(m_molvraData ? m_molvraData->GetVisibleArch() : kBothArch, visible);
  // Hides the handle but keeps the selection. Showing the caps again does not show the handle by
  // itself.
  if (!visible) HideAxis();
  ReportAllTeethMoved();
}

void AddSproutHatFB::SetSproutHatVisible(ArchType arch, bool visible) {
  if (SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr)
    caps->SetSproutHatVisible(arch, visible);
}

void AddSproutHatFB::OnArchVisible(const ArchType& arch) {
  SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr;
  if (!caps || caps->GetSproutHatCount(kUpperArch) + caps->GetSproutHatCount(kLowerArch) == 0) return;
  // The handle goes when its cap's jaw is no longer shown, but the cap stays selected.
  if (m_SelectedSproutHat != -1 && arch != kBothArch && GetArchTypeOfTooth(m_SelectedSproutHat) != arch &&
      caps->GetSproutHatTooth(m_SelectedSproutHat))
    HideAxis();
  // A jaw's caps show only if the jaw is visible and caps are switched on: with the upper arch
  // chosen and caps on, the upper ones show and the lower ones hide.
  SetSproutHatVisible(kUpperArch, (arch == kUpperArch || arch == kBothArch) && m_IsSproutHatVisible);
  SetSproutHatVisible(kLowerArch, (arch == kLowerArch || arch == kBothArch) && m_IsSproutHatVisible);
  Render();
}

// ---- selection ----

bool AddSproutHatFB::MouseDoublePress(MouseEvent button) {
  if (!m_opened || button != MOUSE_LEFT || !m_renderWindowManager || !m_molvraData) return false;
  vtkRenderWindowInteractor* rwi = m_renderWindowManager->GetRenderWindowInteractor();
  vtkRenderer* renderer = m_renderWindowManager->GetRenderer();
  if (!rwi || !renderer) return false;
  const int* at = rwi->GetEventPosition();
  // Caps are tried before teeth, so where both lie under the mouse the cap wins. A hit that
  // belongs to no cap goes on to the teeth.
  if (SproutHatObject* caps = m_molvraData->GetSproutHatObject()) {
    vtkCellPicker* picker = caps->GetPicker();
    if (picker->Pick(at[0], at[1], 0, renderer) && SelectSproutHatSingleTooth(picker->GetActor()) != -1) return true;
  }
  MouthObject* mouth = m_molvraData->GetMouthObject();
  vtkCellPicker* teeth = mouth ? mouth->GetToothPicker() : nullptr;
  if (teeth && teeth->Pick(at[0], at[1], 0, renderer) && teeth->GetViewProp()) {
    // The result is not looked at: a click on a tooth counts as handled even if the tooth was
    // refused.
    SelectSingleTooth(teeth->GetActor());
    return true;
  }
  return false;
}

ToothID AddSproutHatFB::SelectSingleTooth(vtkActor* actor) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  const ToothID id = mouth ? mouth->GetToothIdByActor(actor) : -1;
  ToothObject* tooth = id != -1 ? mouth->GetToothObject(id) : nullptr;
  if (!tooth) {
    Render();
    return -1;
  }
  // A tooth picked a second time is deselected, which works with two selected as well because the
  // limits apply to new teeth only. With tooth 5 selected, 6 is refused (difference 1) and 7 is
  // taken (difference 2).
  const auto found = std::find(m_SelectedTeeth.begin(), m_SelectedTeeth.end(), id);
  if (found == m_SelectedTeeth.end()) {
    // A cap covers one tooth or two with a tooth between them.
    if (m_SelectedTeeth.size() >= 2 || (m_SelectedTeeth.size() == 1 && std::abs(id - m_SelectedTeeth[0]) < 2))
      return -1;
    m_SelectedTeeth.push_back(id);
    // Locked teeth get a grey highlight, the others light cyan.
    if (tooth->GetLockState())
      tooth->SetColor(200.0 / 255, 200.0 / 255, 200.0 / 255, 1.0);
    else
      tooth->SetColor(163.0 / 255, 1.0, 1.0, 1.0);
  } else {
    tooth->UpdateColor();
    m_SelectedTeeth.erase(found);
  }
  Render();
  return id;
}

int AddSproutHatFB::SelectSproutHatSingleTooth(vtkActor* actor) {
  SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr;
  const int key = caps ? caps->FindSproutHatByActor(actor) : -1;
  if (key == -1) {
    Render();
    return -1;
  }
  // Picking the selected cap again deselects it. The key is returned in that case too, so
  // MouseDoublePress still sees the click as handled.
  if (key == m_SelectedSproutHat) {
    HideAxis();
    m_SelectedSproutHat = -1;
  } else {
    if (m_SelectedSproutHat != -1) HideAxis();
    ShowAxisOn(key);
    m_SelectedSproutHat = key;
  }
  Render();
  return key;
}

// Places the handle at the cap's frame, moved by the actor's own transform, and shows it. It does
// not touch m_SelectedSproutHat; callers set that themselves. Does nothing without a cap or a
// handle.
void AddSproutHatFB::ShowAxisOn(int key) {
  SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr;
  ToothObject* cap = caps ? caps->GetSproutHatTooth(key) : nullptr;
  if (!cap || !m_AxisObject) return;
  m_AxisObject->UpdateAxisTransform(cap->GetCoordinateSystem(), ROTATE_CENTER_ORIGIN,
                                    vtkTransform::SafeDownCast(cap->GetToothActor()->GetUserTransform()));
  m_AxisObject->UpdateAxisVisibility();
}

void AddSproutHatFB::HideAxis() {
  if (m_AxisObject) m_AxisObject->HideAxis();
}

// Called after each change of the cap's frame, so that the handle stays on the cap during a drag.
void AddSproutHatFB::UpdateAxisTransform() {
  if (m_SelectedSproutHat != -1) ShowAxisOn(m_SelectedSproutHat);
}

// ---- the handle ----

bool AddSproutHatFB::MousePress(MouseEvent button) {
  if (!m_opened || button != MOUSE_LEFT) return false;
  m_IsPressMoved = false;
  if (m_SelectedSproutHat == -1 || !m_AxisObject || !m_renderWindowManager) return false;
  vtkRenderWindowInteractor* rwi = m_renderWindowManager->GetRenderWindowInteractor();
  if (!rwi) return false;
  vtkSmartPointer<vtkCellPicker> picker = m_AxisObject->GetAxisPicker();
  const int* at = rwi->GetEventPosition();
  // The handle is drawn in the mask renderer, so the pick has to use that one. On a miss
  // m_PickedPart keeps the -1 left by the last release and the drag is not claimed.
  if (!picker->Pick(at[0], at[1], 0, m_renderWindowManager->GetMaskRenderer()) || !picker->GetViewProp()) return false;
  m_PickedPart = m_AxisObject->GetPickedPart(picker->GetViewProp());
  return true;
}

bool AddSproutHatFB::MousePressMove(MouseEvent button) {
  if (!m_opened || button != MOUSE_LEFT) return false;
  m_IsPressMoved = true;
  if (m_SelectedSproutHat == -1) return false;
  // Only a drag that holds a handle part is claimed. Any other drag just refreshes the handle, and
  // only while the cap's jaw is visible, so that a handle hidden with its jaw is not brought back.
  if (m_PickedPart != -1) {
    OnAxisPressMove();
    return true;
  }
  const ArchType visible = m_molvraData ? m_molvraData->GetVisibleArch() : kBothArch;
  if (m_AxisObject && (visible == kBothArch || visible == GetArchTypeOfTooth(m_SelectedSproutHat)))
    m_AxisObject->UpdateAxisVisibility();
  return false;
}

bool AddSproutHatFB::MouseRelease(MouseEvent button) {
  if (!m_opened || button != MOUSE_LEFT) return false;
  SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr;
  // Clicking a handle part and letting go without a move bakes and saves as well.
  if (m_SelectedSproutHat != -1 && m_PickedPart != -1 && caps) {
    // The caps are baked in memory first: a one-tooth cap then follows its
    // tooth from where the user put it even when the file cannot be written.
    caps->BakeSproutHats(kUpperArch);
    caps->BakeSproutHats(kLowerArch);
    MouthObject* mouth = m_molvraData->GetMouthObject();
    if (mouth && !mouth->SaveEnvironmentStateBeforeClose())
      LOG_WARNING("environment state not saved after moving eruption cap ", ToothIDToFDI(m_SelectedSproutHat));
    const ToothID base = caps->GetSproutHatBaseTooth(m_SelectedSproutHat);
    // A base tooth of 0 or less is not reported.
    if (m_functionBlockManager && base > 0) m_functionBlockManager->OnTeethMove({base});
    // Places the handle again from the frame and transform as they stand after baking and
    // reporting.
    UpdateAxisTransform();
  }
  // Cleared on every left release, otherwise the next drag would go on changing the cap.
  m_PickedPart = -1;
  return false;
}

void AddSproutHatFB::OnAxisPressMove() {
  // The range tests need the parts of each kind to have consecutive values. A part outside the
  // three ranges does nothing.
  if (m_PickedPart >= AXIS_MOVE_1A && m_PickedPart <= AXIS_MOVE_3B)
    ScaleToothAlongAxis();
  else if (m_PickedPart >= AXIS_PLANE_1 && m_PickedPart <= AXIS_PLANE_3)
    TranslateSproutHatToothAlongPlane();
  else if (m_PickedPart >= AXIS_ROTATE_1 && m_PickedPart <= AXIS_ROTATE_3)
    RotateSproutHatTooth();
}

CoordinateSystem* AddSproutHatFB::GetToothCoordinateSystem(int key) const {
  SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr;
  ToothObject* cap = caps && key != -1 ? caps->GetSproutHatTooth(key) : nullptr;
  return cap ? cap->GetCoordinateSystem() : nullptr;
}

void AddSproutHatFB::GetOperateAxis(int key, CVector3d& axis) const {
  SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr;
  ToothObject* cap = caps && key != -1 ? caps->GetSproutHatTooth(key) : nullptr;
  if (!cap || m_PickedPart < AXIS_MOVE_1A || m_PickedPart > AXIS_ROTATE_3) return;
  // Move parts come in pairs, so 0 and 1 give axis 0, and 4 and 5 give axis 2. Plane and rotate
  // parts count from AXIS_PLANE_1 in threes: a part 4 above it gives 4 % 3 = 1. This holds only
  // while the move parts start at 0 and the rotate parts follow the planes directly.
  const int index = m_PickedPart <= AXIS_MOVE_3B ? m_PickedPart / 2 : (m_PickedPart - AXIS_PLANE_1) % 3;
  axis =
      MapDirection(cap->GetToothActor()->GetUserTransform(), LocalAxis(cap->GetCoordinateSystem(), index)).UnitVector();
}

void AddSproutHatFB::GetHomeCenter(int key, CVector3d& centre, RotateCenterType kind) const {
  SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr;
  ToothObject* cap = caps && key != -1 ? caps->GetSproutHatTooth(key) : nullptr;
  // Without a cap the centre keeps the value the caller gave it.
  if (!cap) return;
  centre = MapPoint(cap->GetToothActor()->GetUserTransform(), cap->GetCoordinateSystem()->GetPoint(kind));
}

// A mouse position has no depth of its own, so both the previous and the current one are taken at
// the depth of the given point, which makes their difference a movement at the cap. Without an
// interactor the results are left unchanged.
void AddSproutHatFB::CalMousePointIn3DSpace(const CVector3d& point, CVector3d& last, CVector3d& current) const {
  vtkRenderWindowInteractor* rwi = m_renderWindowManager ? m_renderWindowManager->GetRenderWindowInteractor() : nullptr;
  if (!rwi) return;
  vtkRenderer* mask = m_renderWindowManager->GetMaskRenderer();
  double a[3], b[3];
  DisplayToWorldAtPointDepth(point.Data(), mask, rwi->GetLastEventPosition()[0], rwi->GetLastEventPosition()[1], a);
  DisplayToWorldAtPointDepth(point.Data(), mask, rwi->GetEventPosition()[0], rwi->GetEventPosition()[1], b);
  last = CVector3d(a);
  current = CVector3d(b);
}

void AddSproutHatFB::GetCurLastMousePointWhenLeftBtnPressMove(vtkActor* actor, CVector3d& last,
                                                              CVector3d& current) const {
  if (!actor) return;
  // The centre of the actor's bounding box supplies the depth here, while sliding and turning use
  // the centre of the cap's frame.
  CalMousePointIn3DSpace(CVector3d(actor->GetCenter()), last, current);
}

// ---- scaling ----

void AddSproutHatFB::ScaleToothAlongAxis() {
  SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr;
  ToothObject* cap = caps && m_SelectedSproutHat != -1 ? caps->GetSproutHatTooth(m_SelectedSproutHat) : nullptr;
  if (!cap || m_PickedPart == -1) {
    Render();
    return;
  }
  const int index = m_PickedPart / 2;
  const CVector3d w =
      MapDirection(cap->GetToothActor()->GetUserTransform(), LocalAxis(cap->GetCoordinateSystem(), index));
  CVector3d last, current;
  GetCurLastMousePointWhenLeftBtnPressMove(cap->GetToothActor(), last, current);
  // Only the part of the mouse movement that runs along the cap's axis counts; movement across it
  // has no effect.
  const double along = (current - last).Dot(w.UnitVector());
  const double g = std::abs(along);
  // Less than 1e-6 is no movement along the axis, and a jump of 1 or more in one event is ignored.
  if (g >= 1.0 || g < 1e-6) return;
  // A quarter of the distance, but at least 0.01: a move of 0.2 gives a step of 0.05, and one of
  // 0.02 gives 0.01 instead of 0.005.
  double step = std::max(0.01, 0.25 * g);
  if ((current - last).Dot(w) < 0) step = -step;
  MagnifyOrDiminishTheSproutHatToothObject(index, step);
  Render();
}

void AddSproutHatFB::MagnifyOrDiminishTheSproutHatToothObject(int axis, double step) {
  SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr;
  ToothObject* cap = caps && m_SelectedSproutHat != -1 ? caps->GetSproutHatTooth(m_SelectedSproutHat) : nullptr;
  if (!cap || axis < 0 || axis > 2) return;
  vtkTransform* scale = cap->GetScaleTransform();
  scale->PostMultiply();
  vtkMatrix4x4* m = scale->GetMatrix();
  // Read before SetMatrix below, because m is the transform's own matrix and changes with it.
  const double current = m->GetElement(axis, axis);
  double target = current + step;
  if (current > kLargestScale && step > 0) target = kLargestScale;
  if (current < kSmallestScale && step < 0) target = kSmallestScale;
  // Keep the factors along the other axes, drop anything else.
  auto rebuilt = vtkSmartPointer<vtkMatrix4x4>::New();
  rebuilt->Zero();
  for (int i = 0; i < 3; ++i) {
    // The axis being scaled restarts at 1, so the target replaces its old factor instead of
    // multiplying it. With factors (1.2, 1, 1), axis 0 and a step of 0.05, the matrix is reset to
    // (1, 1, 1) and then scaled to (1.25, 1, 1).
    const double f = i == axis ? 1.0 : m->GetElement(i, i);
    rebuilt->SetElement(i, i, std::abs(f) < 1e-7 ? 0.0 : f);
  }
  rebuilt->SetElement(3, 3, m->GetElement(3, 3));
  scale->SetMatrix(rebuilt);
  double factors[3] = {1.0, 1.0, 1.0};
  factors[axis] = target;
  scale->Scale(factors);
  scale->Update();

  // Scaled about the cap's own frame, then placed as the cap is; the parts
  // stay live, so later moves of the frame or the jaw show through.
  CoordinateSystem* frame = cap->GetCoordinateSystem();
  vtkSmartPointer<vtkTransform> toLocal = CTransformAssistant::CreateWorldToLocalTrans(
      frame->GetPoint(ROTATE_CENTER_ORIGIN), frame->GetAxis1(), frame->GetAxis2());
  auto fromLocal = vtkSmartPointer<vtkTransform>::New();
  // Inverts a copy, since toLocal itself is still needed as the first part of the placement.
  fromLocal->DeepCopy(toLocal);
  fromLocal->Inverse();
  auto placement = vtkSmartPointer<vtkTransform>::New();
  // With PostMultiply the parts act in the order they are added: into the frame, scale, back out,
  // then the frame's movement and last the jaw's. Scaling outside the frame would stretch the cap
  // along the world axes and shift it away from its place.
  placement->PostMultiply();
  placement->Concatenate(toLocal);
  placement->Concatenate(scale);
  placement->Concatenate(fromLocal);
  placement->Concatenate(frame->GetTransform());
  MouthObject* mouth = m_molvraData->GetMouthObject();
  ArchObject* jaw = mouth ? mouth->GetArchObject(GetArchTypeOfTooth(m_SelectedSproutHat)) : nullptr;
  if (jaw && jaw->GetArchTransform()) placement->Concatenate(jaw->GetArchTransform());
  cap->GetToothActor()->SetUserTransform(placement);
}

// ---- moving and turning ----

void AddSproutHatFB::TranslateSproutHatToothAlongPlane() {
  CVector3d normal, centre;
  GetOperateAxis(m_SelectedSproutHat, normal);
  GetHomeCenter(m_SelectedSproutHat, centre, ROTATE_CENTER_ORIGIN);
  CVector3d last, current;
  CalMousePointIn3DSpace(centre, last, current);
  double a[3], b[3];
  // ProjectPoint expects a normal of length 1, which GetOperateAxis supplies. Both points are
  // brought onto the plane through the centre, so with normal (0, 0, 1) a movement of (1, 2, 5)
  // becomes (1, 2, 0), of length about 2.24.
  vtkPlane::ProjectPoint(last.Data(), centre.Data(), normal.Data(), a);
  vtkPlane::ProjectPoint(current.Data(), centre.Data(), normal.Data(), b);
  const CVector3d e = CVector3d(b) - CVector3d(a);
  const float length = static_cast<float>(e.Length());
  // The test for zero keeps a vector without length from being normalised when the mouse did not
  // move within the plane.
  if (length > 0) TranslateSproutHatTooth(e.UnitVector(), length);
}

void AddSproutHatFB::TranslateSproutHatTooth(const CVector3d& direction, double distance) {
  CoordinateSystem* frame = GetToothCoordinateSystem(m_SelectedSproutHat);
  if (!frame) return;
  auto shift = vtkSmartPointer<vtkTransform>::New();
  shift->Translate((direction * distance).Data());
  // The shift goes into the frame's transform and not into the actor. A placement made by scaling
  // holds that transform as a live part, so the cap follows.
  frame->Concatenate(shift);
  frame->UpdateTransform();
  UpdateAxisTransform();
  Render();
}

// Gives the direction of the turn only: each move event turns the cap by one degree, however far
// the mouse went. It also hands back the axis to turn about.
float AddSproutHatFB::CalculateToothRotAngleWhenDragFrameRotateShank(int key, CVector3d& axis) const {
  GetOperateAxis(key, axis);
  CVector3d centre, last, current;
  GetHomeCenter(key, centre, ROTATE_CENTER_ORIGIN);
  CalMousePointIn3DSpace(centre, last, current);
  const CVector3d f = (last - centre).UnitVector();
  const CVector3d g = (current - centre).UnitVector();
  // The cross product goes from the current arm to the last one, hence the reversed sign. With
  // axis (0, 0, 1), last arm (1, 0, 0) and current arm (0, 1, 0), it is (0, 0, -1) and the angle
  // is +1, which follows the mouse.
  const CVector3d h = g.CrossVector(f).UnitVector();
  return h.Dot(axis) > 0 ? -1.0f : 1.0f;
}

void AddSproutHatFB::RotateSproutHatTooth() {
  CVector3d axis;
  const float angle = CalculateToothRotAngleWhenDragFrameRotateShank(m_SelectedSproutHat, axis);
  RotateSproutHatTooth(m_SelectedSproutHat, axis, angle);
}

void AddSproutHatFB::RotateSproutHatTooth(int key, const CVector3d& axis, double angle) {
  CoordinateSystem* frame = GetToothCoordinateSystem(key);
  if (!frame) return;
  CVector3d centre;
  GetHomeCenter(key, centre, ROTATE_CENTER_ORIGIN);
  auto turn = vtkSmartPointer<vtkTransform>::New();
  // Needed for the three steps to act in the order written: centre to the origin, turn, and back.
  // In the default order the cap would swing about another point instead of turning in place. The
  // angle is in degrees.
  turn->PostMultiply();
  turn->Translate((centre * -1.0).Data());
  turn->RotateWXYZ(angle, axis.Data());
  turn->Translate(centre.Data());
  frame->Concatenate(turn);
  frame->UpdateTransform();
  UpdateAxisTransform();
  Render();
}
