/*
 * Edits the local frame of one selected tooth, either in fixed steps from Rotate and Translate or
 * by dragging parts of the handle. Opening takes the selection over from the movement block and
 * closes that block; closing saves the environment state and opens it again. A double click
 * changes the selection, a press stores the grabbed part in m_PickedPart, each move passes through
 * OnAxisPressMove, and the release clears the part. Both ways of editing end in RotateToothCoord
 * or TranslateToothCoord, after which UpdateAxisTransform must run so that the handle matches the
 * frame.
 */
#include "movement/AdjustToothCoordinateFB.h"

#include <cmath>

#include <vtkActor.h>
#include <vtkCellPicker.h>
#include <vtkLine.h>
#include <vtkPlane.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkTransform.h>

#include "core/ConsoleLog.h"
#include "core/MeshPathUtils.h"
#include "core/MouseDrag.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothAxisObject.h"
#include "core/ToothObject.h"
#include "movement/MoveToothFB.h"

namespace {

constexpr double kSelectedColour[3] = {0.6392156862745098, 1, 1};
constexpr double kStepDegrees = 10.0;
constexpr double kStepLength = 0.1;
// Half length of the line that an arrow drag is projected on, measured from the frame origin.
constexpr double kAxisReach = 30.0;

CVector3d AxisOf(CoordinateSystem* frame, int index) {
  return index == 0 ? frame->GetAxis1() : (index == 1 ? frame->GetAxis2() : frame->GetAxis3());
}

// Halving the type gives the axis index and its lowest bit the sign: type 3 gives 3 / 2 = 1, the
// second axis, and since 3 is odd it is negated.
CVector3d SignedAxis(CoordinateSystem* frame, ToothCoordinateMoveType type) {
  const CVector3d axis = AxisOf(frame, static_cast<int>(type) / 2);
  return static_cast<int>(type) % 2 == 1 ? -axis : axis;
}

// Null when the actor has no user transform or one that is not a vtkTransform; callers have to
// allow for that.
vtkSmartPointer<vtkTransform> UserTransformOf(ToothObject* tooth) {
  return vtkTransform::SafeDownCast(tooth->GetToothActor()->GetUserTransform());
}

}  // namespace

AdjustToothCoordinateFB::AdjustToothCoordinateFB() { m_type = FB_ADJUST_TOOTH_COORDINATE; }

AdjustToothCoordinateFB::~AdjustToothCoordinateFB() = default;

// Looked up on each use instead of being stored; null without a manager or when the registered
// block is of another class, so callers test it.
MoveToothFB* AdjustToothCoordinateFB::MoveBlock() const {
  return m_functionBlockManager ? dynamic_cast<MoveToothFB*>(m_functionBlockManager->GetFunctionBlock(FB_MOVE_TOOTH))
                                : nullptr;
}

ToothObject* AdjustToothCoordinateFB::GetSelectedTooth() const {
  MoveToothFB* move = MoveBlock();
  return move ? move->GetSelectedTooth() : nullptr;
}

CoordinateSystem* AdjustToothCoordinateFB::GetToothCoordinateSystem(ToothID id) const {
  ToothObject* tooth = m_molvraData->GetMouthObject()->GetToothObject(id);
  return tooth ? tooth->GetCoordinateSystem() : nullptr;
}

void AdjustToothCoordinateFB::GetHomeCenter(ToothID id, CVector3d& out, RotateCenterType kind) const {
  ToothObject* tooth = id == kNoTooth ? nullptr : m_molvraData->GetMouthObject()->GetToothObject(id);
  if (!tooth) return;
  const CVector3d p = tooth->GetCoordinateSystem()->GetPoint(kind);
  // The frame point is stored without the actor's user transform, so it is passed through that
  // transform to land where the tooth is drawn. Without one the stored point is already the
  // answer.
  vtkSmartPointer<vtkTransform> t = UserTransformOf(tooth);
  if (!t) {
    out = p;
    return;
  }
  double world[3];
  t->TransformPoint(p.Data(), world);
  out = CVector3d(world);
}

void AdjustToothCoordinateFB::GetOperateAxis(ToothID id, CVector3d& out) const {
  CoordinateSystem* frame = id == kNoTooth ? nullptr : GetToothCoordinateSystem(id);
  if (!frame || m_PickedPart < AXIS_MOVE_1A || m_PickedPart > AXIS_ROTATE_3) return;
  // Two arrows share an axis, so their part number is halved. Planes and rings repeat the three
  // axes counted from AXIS_PLANE_1: an offset of 4 gives 4 % 3 = 1, the second axis.
  const int index = m_PickedPart <= AXIS_MOVE_3B ? m_PickedPart / 2 : (m_PickedPart - AXIS_PLANE_1) % 3;
  out = AxisOf(frame, index);
}

// ---- life cycle ----

void AdjustToothCoordinateFB::OnFBOpen() {
  ToothObject* selected = nullptr;
  if (MoveToothFB* move = MoveBlock()) {
    selected = move->GetSelectedTooth();
    if (selected) {
      SingleToothMoveInfo info;
      move->CalculateToothMoveInfo(info, selected->GetToothID(), true);
    }
    // Set before the close below, so that the flag already holds while the movement block shuts
    // down.
    move->SetIsOpenToothAdjustFBFlag(true);
    move->CancelSelectGroupMoveIds();
  }
  // Without a movement block or a selection there, the block opens with no tooth and waits for a
  // double click.
  m_SelectedTooth = selected ? selected->GetToothID() : kNoTooth;
  if (m_functionBlockManager) m_functionBlockManager->CloseFunctionBlock(FB_MOVE_TOOTH);
  // Created on the first opening only; later openings reuse the same handle.
  if (!m_AxisObject) m_AxisObject = std::make_unique<ToothAxisObject>(m_renderWindowManager->GetMaskRenderer());
  // The handle outlives the case; the mask layer does not keep its parts.
  m_AxisObject->AddPartsToRenderer(m_renderWindowManager->GetMaskRenderer());
  m_AxisObject->SetAdjustCoordinateMode(true);
  if (selected) {
    Highlight(selected);
    UpdateAxisTransform();
  }
}

void AdjustToothCoordinateFB::OnFBClose() {
  // Colour and handle are reset while the id is still known; it is cleared right after.
  if (ToothObject* tooth = m_molvraData->GetMouthObject()->GetToothObject(m_SelectedTooth)) {
    tooth->UpdateColor();
    if (m_AxisObject) m_AxisObject->HideAxis();
  }
  m_SelectedTooth = kNoTooth;
  m_PickedPart = -1;
  // A failed save is only logged; the block still closes and the movement block still comes back.
  if (!m_molvraData->GetMouthObject()->SaveEnvironmentStateBeforeClose())
    LOG_ERR("the environment state could not be written");
  // No block adjusts a tooth any more.
  if (MoveToothFB* move = MoveBlock()) move->SetIsOpenToothAdjustFBFlag(false);
  if (m_functionBlockManager) m_functionBlockManager->OpenFunctionBlcok(FB_MOVE_TOOTH);
}

void AdjustToothCoordinateFB::Highlight(ToothObject* tooth) {
  tooth->SetColor(kSelectedColour[0], kSelectedColour[1], kSelectedColour[2], 1.0);
}

// Reads m_SelectedTooth, so the id must be set before the call. Does nothing without a tooth or
// before the handle exists.
void AdjustToothCoordinateFB::UpdateAxisTransform() {
  ToothObject* tooth = m_molvraData->GetMouthObject()->GetToothObject(m_SelectedTooth);
  if (!tooth || !m_AxisObject) return;
  m_AxisObject->UpdateAxisTransform(tooth->GetCoordinateSystem(), ROTATE_CENTER_ORIGIN, UserTransformOf(tooth));
  m_AxisObject->UpdateAxisVisibility();
}

// ---- fixed steps ----

void AdjustToothCoordinateFB::Rotate(ToothCoordinateMoveType type) {
  CoordinateSystem* frame = m_SelectedTooth == kNoTooth ? nullptr : GetToothCoordinateSystem(m_SelectedTooth);
  if (!frame) return;
  RotateToothCoord(SignedAxis(frame, type), 1.0 * kStepDegrees);
  UpdateAxisTransform();
  Render();
}

void AdjustToothCoordinateFB::Translate(ToothCoordinateMoveType type) {
  CoordinateSystem* frame = m_SelectedTooth == kNoTooth ? nullptr : GetToothCoordinateSystem(m_SelectedTooth);
  if (!frame) return;
  TranslateToothCoord(SignedAxis(frame, type), kStepLength);
  UpdateAxisTransform();
  // Moving the origin is followed by a new angle calculation; Rotate leaves that out, and
  // OnAxisPressMove makes the same distinction.
  ResetAngleReference();
  Render();
}

void AdjustToothCoordinateFB::ResetAngleReference() {
  MoveToothFB* move = MoveBlock();
  if (!move || m_SelectedTooth == kNoTooth) return;
  // The results are dropped; the call is made only for its effect in the movement block.
  double angles[3], references[3];
  move->CalculateToothAngles(m_SelectedTooth, true, angles, references, nullptr);
}

void AdjustToothCoordinateFB::RotateToothCoord(const CVector3d& axis, double angle) {
  if (CoordinateSystem* frame = GetToothCoordinateSystem(m_SelectedTooth))
    frame->Rotate(angle, axis[0], axis[1], axis[2]);
}

void AdjustToothCoordinateFB::TranslateToothCoord(const CVector3d& direction, double length) {
  if (CoordinateSystem* frame = GetToothCoordinateSystem(m_SelectedTooth)) {
    const CVector3d step = direction * length;
    frame->Translate(step[0], step[1], step[2]);
  }
}

// ---- drags ----

void AdjustToothCoordinateFB::CalMousePointIn3DSpace(const CVector3d& point, CVector3d& previous,
                                                     CVector3d& current) const {
  // The mask renderer is used because the handle is drawn and picked there.
  DragStepAtDepth(m_renderWindowManager->GetRenderWindowInteractor(), m_renderWindowManager->GetMaskRenderer(), point,
                  previous, current);
}

// Returns only a direction, plus or minus one degree, however far the mouse went, and fills in the
// axis for RotateCoord.
double AdjustToothCoordinateFB::CalculateToothRotAngleWhenDragFrameRotateShank(ToothID id, CVector3d& axis) const {
  CVector3d centre, previous, current;
  GetHomeCenter(id, centre, ROTATE_CENTER_ORIGIN);
  GetOperateAxis(id, axis);
  CalMousePointIn3DSpace(centre, previous, current);
  // The normal of the mouse's turn about the centre, taken from current to previous. With the
  // centre at zero, previous (1,0,0) and current (0,1,0) it is (0,0,-1); against the axis (0,0,1)
  // the product is negative, so the step is +1 degree.
  const CVector3d h = (current - centre).CrossVector(previous - centre).UnitVector();
  return h.DotVector(axis) > 0 ? -1.0 : 1.0;
}

void AdjustToothCoordinateFB::RotateCoord() {
  CVector3d axis;
  const double step = CalculateToothRotAngleWhenDragFrameRotateShank(m_SelectedTooth, axis);
  RotateToothCoord(axis, step);
}

void AdjustToothCoordinateFB::TranslateCoordAlongAxis() {
  CVector3d centre, axis, previous, current;
  GetHomeCenter(m_SelectedTooth, centre, ROTATE_CENTER_ORIGIN);
  GetOperateAxis(m_SelectedTooth, axis);
  CalMousePointIn3DSpace(centre, previous, current);
  // Both mouse points are projected on this segment and the frame moves by the difference.
  // DistanceToLine keeps the closest point within the segment, so mouse travel beyond its ends
  // adds nothing.
  const CVector3d from = centre - axis * kAxisReach;
  const CVector3d to = centre + axis * kAxisReach;
  double t, cn[3], cp[3];
  vtkLine::DistanceToLine(current.Data(), from.Data(), to.Data(), t, cn);
  vtkLine::DistanceToLine(previous.Data(), from.Data(), to.Data(), t, cp);
  const CVector3d d = CVector3d(cn) - CVector3d(cp);
  const double length = d.Length();
  // Stops here because a zero vector has no direction to normalise.
  if (length == 0.0) return;
  const CVector3d unit = d.UnitVector();
  const float cosine = static_cast<float>(axis.DotVector(unit));
  // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp. The angle
  // only decides the sign: going from 2.0 to 1.5 along the axis gives a length of 0.5 at about 180
  // degrees, so the frame moves by -0.5.
  const float degrees = std::acos(std::fmax(-1.0f, std::fmin(1.0f, cosine))) * 180.0f / 3.14159f;
  TranslateToothCoord(axis, degrees > 90.0f ? -length : length);
}

void AdjustToothCoordinateFB::TranslateCoordAlongPlane() {
  CVector3d centre, axis, previous, current;
  GetHomeCenter(m_SelectedTooth, centre, ROTATE_CENTER_ORIGIN);
  GetOperateAxis(m_SelectedTooth, axis);
  CalMousePointIn3DSpace(centre, previous, current);
  // ProjectPoint expects a normal of length one. Both points are projected on the plane through
  // the origin, so their difference has no part along the axis.
  const CVector3d n = axis.UnitVector();
  double pp[3], pn[3];
  vtkPlane::ProjectPoint(previous.Data(), centre.Data(), n.Data(), pp);
  vtkPlane::ProjectPoint(current.Data(), centre.Data(), n.Data(), pn);
  const CVector3d d = CVector3d(pn) - CVector3d(pp);
  const float length = static_cast<float>(d.Length());
  if (length > 0.0f) TranslateToothCoord(d.UnitVector(), d.Length());
}

void AdjustToothCoordinateFB::OnAxisPressMove() {
  // Arrows and planes count as translation, rings do not; only a translation resets the angle
  // reference below.
  const bool translation = m_PickedPart >= AXIS_MOVE_1A && m_PickedPart <= AXIS_PLANE_3;
  if (m_PickedPart >= AXIS_MOVE_1A && m_PickedPart <= AXIS_MOVE_3B)
    TranslateCoordAlongAxis();
  else if (m_PickedPart >= AXIS_PLANE_1 && m_PickedPart <= AXIS_PLANE_3)
    TranslateCoordAlongPlane();
  else if (m_PickedPart >= AXIS_ROTATE_1 && m_PickedPart <= AXIS_ROTATE_3)
    RotateCoord();
  else
    return;
  UpdateAxisTransform();
  if (translation) ResetAngleReference();
  Render();
}

// ---- selection and mouse ----

ToothID AdjustToothCoordinateFB::SelectSingleTooth(vtkActor* actor) {
  MouthObject* mouth = m_molvraData->GetMouthObject();
  const ToothID id = actor ? mouth->GetToothIdByActor(actor) : kNoTooth;
  if (id == kNoTooth) {
    mouth->SetSelectedTooth(nullptr);
    Render();
    return kNoTooth;
  }
  ToothObject* tooth = mouth->GetToothObject(id);
  if (id != m_SelectedTooth) {
    // The old tooth gets its colour back before m_SelectedTooth is overwritten, since its id is
    // lost afterwards.
    if (ToothObject* previous = mouth->GetToothObject(m_SelectedTooth)) {
      previous->UpdateColor();
      if (m_AxisObject) m_AxisObject->HideAxis();
    }
    Highlight(tooth);
    m_SelectedTooth = id;
    UpdateAxisTransform();
    if (m_functionBlockManager) m_functionBlockManager->OnToothSelect(id);
    mouth->SetSelectedTooth(tooth);
    Render();
    return id;
  }
  tooth->UpdateColor();
  if (m_AxisObject) m_AxisObject->HideAxis();
  m_SelectedTooth = kNoTooth;
  if (m_functionBlockManager) m_functionBlockManager->OnCancelToothSelect();
  mouth->SetSelectedTooth(nullptr);
  Render();
  return id;
}

bool AdjustToothCoordinateFB::MouseDoublePress(MouseEvent button) {
  if (!m_opened || button != MOUSE_LEFT) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return false;
  int position[2];
  interactor->GetEventPosition(position);
  vtkCellPicker* picker = m_molvraData->GetMouthObject()->GetToothPicker();
  // Teeth are picked in the main renderer, handle parts in the mask renderer. A double click that
  // hits nothing leaves the selection as it is.
  picker->Pick(position[0], position[1], 0, m_renderWindowManager->GetRenderer());
  if (!picker->GetActor()) return false;
  SelectSingleTooth(picker->GetActor());
  return true;
}

bool AdjustToothCoordinateFB::MousePress(MouseEvent button) {
  if (!m_opened || button != MOUSE_LEFT || m_SelectedTooth == kNoTooth || !m_AxisObject) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return false;
  int position[2];
  interactor->GetEventPosition(position);
  vtkCellPicker* picker = m_AxisObject->GetAxisPicker();
  picker->Pick(position[0], position[1], 0, m_renderWindowManager->GetMaskRenderer());
  if (!picker->GetActor()) return false;
  // The part stays stored until the release, so the drag goes on even when the pointer leaves the
  // handle.
  m_PickedPart = m_AxisObject->GetPickedPart(picker->GetActor());
  return true;
}

bool AdjustToothCoordinateFB::MousePressMove(MouseEvent button) {
  if (!m_opened || button != MOUSE_LEFT || m_SelectedTooth == kNoTooth) return false;
  if (m_PickedPart >= 0) {
    OnAxisPressMove();
    return true;
  }
  // No part is held: only the handle's visibility is refreshed, and only while the selected
  // tooth's jaw is shown. The move is then reported as not handled.
  const ArchType visible = m_molvraData->GetVisibleArch();
  if (m_AxisObject && (visible == kBothArch || visible == GetArchTypeOfTooth(m_SelectedTooth)))
    m_AxisObject->UpdateAxisVisibility();
  return false;
}

bool AdjustToothCoordinateFB::MouseRelease(MouseEvent button) {
  if (!m_opened || button != MOUSE_LEFT) return false;
  // Ends the drag but keeps the tooth selected; the release is reported as not handled even then.
  if (m_SelectedTooth != kNoTooth && m_PickedPart >= 0) m_PickedPart = -1;
  return false;
}

void AdjustToothCoordinateFB::OnArchVisible(const ArchType& arch) {
  if (!m_opened || m_SelectedTooth == kNoTooth) return;
  // When only the other jaw is shown, passing the selected tooth's own actor to SelectSingleTooth
  // deselects it and hides the handle. Showing both jaws changes nothing.
  if ((arch == kUpperArch || arch == kLowerArch) && arch != GetArchTypeOfTooth(m_SelectedTooth))
    if (ToothObject* tooth = m_molvraData->GetMouthObject()->GetToothObject(m_SelectedTooth))
      SelectSingleTooth(tooth->GetToothActor());
}
