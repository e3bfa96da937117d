// Selecting an attachment and dragging its body over its tooth: the mouse
// handlers, the surface snap every move ends in, and the revert.
#include <cmath>
#include <iostream>
#include <memory>

#include <Eigen/Core>
#include <vtkActor.h>
#include <vtkCellLocator.h>
#include <vtkCellPicker.h>
#include <vtkFollower.h>
#include <vtkInteractorObserver.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "attachment/AttachmentAxisObject.h"
#include "attachment/AttachmentFB.h"
#include "core/SafeFileWriter.h"
#include "attachment/AttachmentFBEditingGuard.h"
#include "attachment/AttachmentObject.h"
#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "core/MouseDrag.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/Subject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CMeshTree.h"
#include "attachment/StagedPlan.h"

namespace {

// Appended steps are folded into one matrix, so that a long drag does not
// grow the placement's concatenation.
void Fold(vtkTransform* t) {
  // GetMatrix hands back the transform's own matrix, so its values are copied out before SetMatrix
  // clears the list of steps and starts it again from that one matrix.
  t->Update();
  vtkNew<vtkMatrix4x4> m;
  m->DeepCopy(t->GetMatrix());
  t->SetMatrix(m);
  t->Update();
}

}  // namespace

// Language 1 is also the fallback without case data. A value other than 0 or 1 still sends the
// message, with an empty text. The pair is a local, so observers get a pointer that holds only
// until NotifyObserver returns.
void AttachmentFB::NotifyTransformException() {
  const LanguageType language = m_molvraData ? m_molvraData->GetLanguageType() : 1;
  std::pair<std::string, std::string> message{"critical", ""};
  if (language == 1) message.second = "Failed to add attachment ";
  if (language == 0) message.second = "附件添加失败";
  NotifyObserver(SC_SHOW_MESSAGE_BOX, &message);
}

// The result can be the tooth actor's live transform and not a copy, so callers must not change
// it. TranslateAttachmentOnSurface copies the matrix out before it inverts for this reason.
vtkSmartPointer<vtkTransform> AttachmentFB::ToothWorldTransform(AttachmentObject* a) const {
  ToothObject* tooth = a ? a->GetToothObject() : nullptr;
  vtkLinearTransform* user = tooth && tooth->GetToothActor() ? tooth->GetToothActor()->GetUserTransform() : nullptr;
  // The tooth's own transform when it is one, so that the handle follows it.
  if (vtkTransform* own = vtkTransform::SafeDownCast(user)) return own;
  // A user transform of another class gives a snapshot of its matrix, which does not follow later
  // moves of the tooth. With no attachment, tooth, actor or user transform the result is the
  // identity.
  auto copy = vtkSmartPointer<vtkTransform>::New();
  if (user) copy->SetMatrix(user->GetMatrix());
  return copy;
}

// Both p and out are in the tooth's own frame, the one its mesh is stored in. On false (no tooth,
// or no mesh tree with content) out is left untouched, so the result must be checked before out is
// read.
bool AttachmentFB::ClosestOnTooth(ToothObject* tooth, const double p[3], double out[3]) const {
  if (!tooth) return false;
  std::shared_ptr<const CMeshTree> tree = CMeshTree::Get(tooth->GetToothPolyData());
  if (!tree || tree->Empty()) return false;
  const CMeshTree::Closest c = tree->Query(Eigen::Vector3d(p[0], p[1], p[2]));
  for (int k = 0; k < 3; ++k) out[k] = c.point[k];
  return true;
}

void AttachmentFB::AttachmentModuleRender() { RenderIfShown(); }

bool AttachmentFB::IsSelectAttachmentModel() {
  if (!m_SelectedAttachmentModel) return false;
  NotifyObserver(SC_ATTACHMENT_PICKED, m_SelectedAttachmentModel);
  return true;
}

// 0 stands for no tooth yet. From 0, id 5 is stored quietly; id 6 after it raises m_dragFlag and
// replaces 5; id 40 is ignored and changes nothing.
void AttachmentFB::SetPickerSelectedToothId(const int& id) {
  if (id > 32) return;
  if (m_pickerSelectedToothId == 0) {
    if (id != 0) m_pickerSelectedToothId = id;
  } else if (id != m_pickerSelectedToothId) {
    m_dragFlag = true;
    m_pickerSelectedToothId = id;
  }
}

// The jaw is marked and the transforms are pushed before the write, so that the file gets the new
// pose. Nothing happens without a plan or a tooth.
void AttachmentFB::PushAndSave(AttachmentObject* a) {
  StagedPlan* plan = Plan();
  if (!a || !plan || !a->GetToothObject()) return;
  plan->SetIsSaveTreatmentFile(GetArchTypeOfTooth(a->GetToothObject()->GetToothID()), true);
  plan->AutoUpdateTransform(a);
  plan->SaveTreatmentFile();
}

void AttachmentFB::HideStretchLabels() {
  for (auto& label : m_valueLabels)
    if (label) label->VisibilityOff();
}

// Ends an edit in progress but leaves the selection and the saved revert placement alone. The
// labels leave the mask renderer while m_valueLabels still holds them, so the same objects can be
// shown again.
void AttachmentFB::ClearEditState() {
  m_pickedPart = -1;
  m_bodyDrag = false;
  m_pickerSelectedToothId = 0;
  HideStretchLabels();
  if (vtkRenderer* mask = m_renderWindowManager ? m_renderWindowManager->GetMaskRenderer() : nullptr)
    for (auto& label : m_valueLabels)
      if (label) mask->RemoveActor(label);
}

// ---------------------------------------------------------------- mouse

bool AttachmentFB::MousePress(MouseEvent button) {
  if (!GetIsFBOpened() || button != MOUSE_LEFT || !m_SelectedAttachmentModel || !m_renderWindowManager) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return false;
  // The revert goes back to where this press found the attachment.
  m_revertTransform->DeepCopy(m_SelectedAttachmentModel->GetPlacementTransform());
  const int* at = interactor->GetEventPosition();
  // The handle is tested before the attachment, with its own picker in the mask renderer, so a
  // handle part wins when both lie under the mouse.
  if (m_axis) {
    vtkActor* part = GetPickActor(at[0], at[1], m_renderWindowManager->GetMaskRenderer(), m_axis->GetAxisPicker());
    const int id = m_axis->GetPickedPart(part);
    if (id >= 0) {
      m_pickedPart = id;
      m_bodyDrag = false;
      return true;
    }
  }
  // A part still set from an earlier press blocks a body drag; the left release is what puts it
  // back to -1.
  if (m_pickedPart != -1) return false;
  vtkActor* actor = GetPickActor(at[0], at[1], MainRenderer(), m_attachmentPicker);
  // Only the body of the current selection can be dragged. A press on another attachment returns
  // false and does not change the selection.
  if (actor && GetAttachmentModelFromActor(actor) == m_SelectedAttachmentModel) {
    m_bodyDrag = true;
    return true;
  }
  return false;
}

bool AttachmentFB::MousePressMove(MouseEvent button) {
  if (!GetIsFBOpened() || button != MOUSE_LEFT || !m_SelectedAttachmentModel) return false;
  // A picked handle part takes precedence over a body drag. With neither active nothing is edited:
  // the handle's visibility is brought up to date and the result is false.
  if (m_pickedPart != -1) {
    OnAxisPressMove();
    return true;
  }
  if (m_bodyDrag) {
    TranslateAttachmentWhenLeftBtnPressMove(m_SelectedAttachmentModel);
    ShowMessageBox(m_SelectedAttachmentModel);
    return true;
  }
  if (m_axis) m_axis->UpdateAxisVisibility();
  return false;
}

bool AttachmentFB::MouseRelease(MouseEvent button) {
  if (!GetIsFBOpened() || (button != MOUSE_LEFT && button != MOUSE_RIGHT) || !m_renderWindowManager) return false;
  if (button == MOUSE_RIGHT) {
    vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
    if (interactor) {
      const int* at = interactor->GetEventPosition();
      // A pick that hits no actor keeps the current selection. A hit replaces it, and
      // IsSelectAttachmentModel stays silent when the actor belongs to no attachment.
      if (vtkActor* actor = GetPickActor(at[0], at[1], MainRenderer(), m_attachmentPicker)) {
        m_SelectedAttachmentModel = GetAttachmentModelFromActor(actor);
        IsSelectAttachmentModel();
      }
    }
    ClearPickerSelectedToothId();
    return true;
  }
  if (m_SelectedAttachmentModel)
    if (StagedPlan* plan = Plan()) {
      plan->AutoUpdateTransform(m_SelectedAttachmentModel);
      // The transforms are pushed on each left release with a selection, but the file is written
      // only when a drag step has left m_planUnflushed set, so a plain click costs no write.
      if (m_planUnflushed && m_SelectedAttachmentModel->GetToothObject()) {
        plan->SetIsSaveTreatmentFile(GetArchTypeOfTooth(m_SelectedAttachmentModel->GetToothObject()->GetToothID()),
                                     true);
        // No DeferredFlush is alive here, unlike in the drag step, so this is the write that waits
        // for the disk.
        plan->SaveTreatmentFile();
      }
    }
  m_planUnflushed = false;
  m_pickedPart = -1;
  m_bodyDrag = false;
  HideStretchLabels();
  if (m_needRevert) {
    // The request counts for one release, so it is cleared before the revert runs.
    m_needRevert = false;
    RevertAttachmentPostion(m_SelectedAttachmentModel);
  }
  ClearPickerSelectedToothId();
  return true;
}

bool AttachmentFB::MouseDoublePress(MouseEvent) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!GetIsFBOpened() || !mouth || !m_renderWindowManager) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return false;
  const int* at = interactor->GetEventPosition();
  vtkActor* actor = GetPickActor(at[0], at[1], MainRenderer(), m_attachmentPicker);
  AttachmentObject* hit = GetAttachmentModelFromActor(actor);
  m_SelectedAttachmentModel = hit;
  if (!actor || !hit) return false;
  // The old state is read first because it decides the toggle. The loop then clears the mark on
  // the others, so at most the attachment hit stays marked.
  const bool wasSelected = hit->IsSelected();
  for (auto& entry : m_registry)
    for (AttachmentObject* other : entry.second)
      if (other != hit) other->SetSelected(false);
  if (wasSelected) {
    hit->SetSelected(false);
    HideAxis();
    m_SelectedAttachmentModel = nullptr;
  } else {
    hit->SetSelected(true);
    if (m_axis) {
      // The handle needs both parts of the pose: the placement within the tooth frame and the
      // tooth's transform into the world.
      m_axis->UpdateAxisTransform(hit->GetPlacementTransform(), ToothWorldTransform(hit));
      m_axis->UpdateAxisVisibility();
    }
  }
  RenderIfShown();
  return true;
}

// Picks again on each move and renders whether or not something was hit, so the cost of a move
// includes a full pick and a render.
bool AttachmentFB::MouseMove(MouseEvent) {
  if (!GetIsFBOpened() || !m_renderWindowManager) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return false;
  const int* at = interactor->GetEventPosition();
  m_hoveredAttachment = GetAttachmentModelFromActor(GetPickActor(at[0], at[1], MainRenderer(), m_attachmentPicker));
  if (m_hoveredAttachment) ShaderAttachment(m_hoveredAttachment, m_hoveredAttachment->GetColor());
  RenderIfShown();
  return true;
}

// ---------------------------------------------------------------- body drag

void AttachmentFB::TranslateAttachmentWhenLeftBtnPressMove(AttachmentObject* attachment) {
  // One step of a body drag: find the tooth under the mouse, insist that it is the attachment's
  // own, turn the mouse step into world points, snap to the surface under GuardedStep, then hand
  // the pose to the plan.
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!attachment || !mouth || !m_renderWindowManager || !attachment->GetToothObject()) return;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return;
  const int x = interactor->GetEventPosition()[0];
  const int y = interactor->GetEventPosition()[1];
  vtkActor* actor = PickToothForDrag(x, y, attachment->GetToothObject());
  // Off the teeth the attachment stays where it is. Leaving a recorded tooth raises m_dragFlag and
  // resets the id to 0, so coming back records the tooth without raising the flag again.
  if (!actor) {
    m_lastDragPosition[0] = x;
    m_lastDragPosition[1] = y;
    if (m_pickerSelectedToothId != 0) {
      m_dragFlag = true;
      m_pickerSelectedToothId = 0;
    }
    return;
  }
  const ToothID tooth = mouth->GetToothIdByActor(actor);
  // The attachment never leaves its own tooth.
  if (tooth == -1 || tooth != attachment->GetToothObject()->GetToothID()) return;
  m_lastDragPosition[0] = x;
  m_lastDragPosition[1] = y;
  SetPickerSelectedToothId(tooth);

  CVector3d last, cur;
  GetToothSurfaceMousePointWhenLeftBtnPressMove(attachment->GetActor(), last, cur);
  // The arguments are target first, then start. When the step is undone kept is false, and the
  // plan is neither updated nor written.
  const bool kept = GuardedStep(attachment, [&] { TranslateAttachmentOnSurface(attachment, cur, last); });
  if (kept && m_SelectedAttachmentModel) {
    StagedPlan* plan = Plan();
    ToothObject* selectedTooth = m_SelectedAttachmentModel->GetToothObject();
    if (plan && selectedTooth) {
      plan->SetIsSaveTreatmentFile(GetArchTypeOfTooth(selectedTooth->GetToothID()), true);
      plan->AutoUpdateTransform(m_SelectedAttachmentModel);
      // This object defers the flush for as long as it lives, so it must be declared before the
      // save and in the same block.
      SafeFileWriter::DeferredFlush notYet;
      SaveChangeToTreatmentFiles();
      // Tells the left release that a write to the disk is still owed.
      m_planUnflushed = true;
    }
  }
  RenderIfShown();
}

// The actor's local origin, carried into the world, sets the depth at which the last and current
// mouse positions become world points. On an early return last and cur keep the caller's values.
void AttachmentFB::GetToothSurfaceMousePointWhenLeftBtnPressMove(vtkActor* actor, CVector3d& last, CVector3d& cur) {
  vtkRenderer* renderer = MainRenderer();
  vtkRenderWindowInteractor* interactor =
      m_renderWindowManager ? m_renderWindowManager->GetRenderWindowInteractor() : nullptr;
  if (!actor || !renderer || !interactor) return;
  double origin[3] = {0, 0, 0};
  if (vtkLinearTransform* user = actor->GetUserTransform()) user->TransformPoint(origin, origin);
  DragStepAtDepth(interactor, renderer, CVector3d(origin), last, cur);
  // This projection only feeds the log line below; the drag points are already set.
  double display[3];
  vtkInteractorObserver::ComputeWorldToDisplay(renderer, origin[0], origin[1], origin[2], display);
  const int* lastAt = interactor->GetLastEventPosition();
  const int* curAt = interactor->GetEventPosition();
  LOG_NOTICE("ZDepthCurrentAttachmentStay:", display[2], " LastEventPosition:", lastAt[0], ";", lastAt[1],
             " CurEventPosition:", curAt[0], ";", curAt[1]);
}

void AttachmentFB::TranslateAttachmentOnSurface(AttachmentObject* attachment, CVector3d to, CVector3d from) {
  if (!attachment || !attachment->GetToothObject()) return;
  if ((to - from).Length() < 0.001) return;
  ToothObject* tooth = attachment->GetToothObject();
  vtkTransform* placement = attachment->GetPlacementTransform();
  LogPlacement("ROTATE  before transFromOrigToTooth", placement);

  // The nearest point of the moved tooth's surface, found in the tooth frame
  // on the tooth's shared tree (the same point, without a new locator).
  vtkSmartPointer<vtkTransform> toTooth = vtkSmartPointer<vtkTransform>::New();
  // Setting the matrix copies its values, so the inversion on the next line leaves the tooth's own
  // transform as it was. The inverse takes world points into the tooth frame.
  toTooth->SetMatrix(ToothWorldTransform(attachment)->GetMatrix());
  toTooth->Inverse();
  double target[3] = {to[0], to[1], to[2]};
  toTooth->TransformPoint(target, target);
  double q[3];
  if (!ClosestOnTooth(tooth, target, q)) return;
  CVector3d destination(q);

  CVector3d n(0, 0, 1), m;
  vtkSmartPointer<vtkCellLocator> locator;
  // The fit runs while the attachment still has its old placement and adhere point, so it must
  // stay ahead of the updates below. It supplies the two directions for the turn, n onto m.
  FindFittingPlanOfAttachmentOnTooth(tooth, attachment, locator, n, m);
  // Makes the steps that follow act after the existing placement, in the tooth frame. In
  // pre-multiply mode they would act in the attachment's local frame and the pivot would be wrong.
  placement->PostMultiply();
  CVector3d adhere = attachment->GetAdherePoint();
  double a[3] = {n[0], n[1], n[2]};
  double b[3] = {m[0], m[1], m[2]};
  TransformActorToGivenPosition(adhere, destination, a, b, placement);
  attachment->SetPlacementTransform(placement);
  // The local copy was taken before the move, so the old point is still at hand when the new one
  // replaces it.
  attachment->SetPreviousAdherePoint(adhere);
  attachment->SetAdherePoint(destination);
  LogPlacement("ROTATE  after transFromOrigToTooth", placement);
}

// Turns about the point from and lands it on to; the transform must be in post-multiply mode and
// the angle in degrees. With from (1,0,0), to (0,2,0), a (0,0,1) and b (1,0,0), the turn is 90
// degrees about +Y: from itself lands on (0,2,0), and (1,0,1), one unit along a, lands on (1,2,0),
// one unit along b.
void AttachmentFB::TransformActorToGivenPosition(CVector3d& from, CVector3d& to, double* a, double* b,
                                                 vtkTransform* transform) {
  if (!transform) return;
  const CVector3d va(a), vb(b);
  const CVector3d axis = va.CrossVector(vb);
  const double angle = CCommonMethod::AngleOfTwoVector(va, vb);
  transform->Translate(-from[0], -from[1], -from[2]);
  // Parallel directions leave no axis: nothing to turn.
  if (axis.Length() > 0 && std::isfinite(angle)) transform->RotateWXYZ(angle, axis[0], axis[1], axis[2]);
  transform->Translate(to[0], to[1], to[2]);
  Fold(transform);
  transform->Modified();
}

// Copies the saved placement by value, so m_revertTransform stays independent of later edits to
// the attachment.
void AttachmentFB::RevertAttachmentPostion(AttachmentObject* attachment) {
  if (!attachment) return;
  attachment->GetPlacementTransform()->DeepCopy(m_revertTransform);
  attachment->GetPlacementTransform()->Update();
  double origin[3] = {0, 0, 0};
  // The adhere point has to go back with the placement. It is derived as the place where the
  // restored placement puts the local origin.
  m_revertTransform->TransformPoint(origin, origin);
  attachment->SetAdherePoint(CVector3d(origin));
}
