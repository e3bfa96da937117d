// The arrow keys nudge the selected attachment along (or about) its own axis
// nearest the screen direction; Ctrl+C and Ctrl+V copy it and paste the copy
// on the tooth under the mouse.
#include <cmath>
#include <string>

#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCellPicker.h>
#include <vtkCommand.h>
#include <vtkDataArray.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentFBEditingGuard.h"
#include "attachment/AttachmentObject.h"
#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "core/MouseDrag.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"
#include "attachment/StagedPlan.h"

namespace {

// A key turn accepts an axis this close (degrees) to one of the attachment's
// own: the mapped screen axes are the attachment's axes up to round-off.
constexpr double kAxisSlack = 1e-3;

CVector3d Unit(const CVector3d& v) { return v.Length() > 0 ? v.UnitVector() : CVector3d(0, 0, 0); }

// Reads the attachment's x, y and z directions as they are drawn, from its actor's user transform.
// Without an actor or a user transform the plain unit axes are given.
void ActorAxes(AttachmentObject* a, CVector3d axes[3]) {
  vtkLinearTransform* user = a->GetActor() ? a->GetActor()->GetUserTransform() : nullptr;
  const double unit[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int k = 0; k < 3; ++k) {
    double v[3] = {unit[k][0], unit[k][1], unit[k][2]};
    if (user) user->TransformVector(v, v);
    axes[k] = CVector3d(v);
  }
}

}  // namespace

// m_keyInteractor also serves as the flag that the observer is in place, so a second call adds
// nothing. The callback holds a bare pointer to this object, so RemoveKeyObserver has to run
// before the object goes away.
void AttachmentFB::AddKeyObserver() {
  vtkRenderWindowInteractor* interactor =
      m_renderWindowManager ? m_renderWindowManager->GetRenderWindowInteractor() : nullptr;
  if (!interactor || m_keyInteractor) return;
  m_keyObserver = vtkSmartPointer<vtkCallbackCommand>::New();
  m_keyObserver->SetClientData(this);
  // VTK takes a plain function pointer here, so the lambda can't capture. The object comes back
  // through the client data, which is the third argument.
  m_keyObserver->SetCallback([](vtkObject* caller, unsigned long id, void* block, void* data) {
    static_cast<AttachmentFB*>(block)->onKeyPressEvent(caller, id, block, data);
  });
  m_keyObserverTag = interactor->AddObserver(vtkCommand::KeyPressEvent, m_keyObserver);
  m_keyInteractor = interactor;
}

// Uses the interactor remembered by AddKeyObserver, not the window's current one, because the tag
// is valid only on the interactor that issued it. Calling it again does nothing more.
void AttachmentFB::RemoveKeyObserver() {
  if (m_keyInteractor) m_keyInteractor->RemoveObserver(m_keyObserverTag);
  m_keyInteractor = nullptr;
  m_keyObserver = nullptr;
}

// Handles the arrow keys alone and returns false when it did not act on the key. It needs the
// feature open, a window and a selected attachment.
bool AttachmentFB::KeyPress() {
  if (!GetIsFBOpened() || !m_renderWindowManager) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  vtkRenderer* renderer = MainRenderer();
  if (!interactor || !renderer || !interactor->GetKeySym()) return false;
  const std::string key = interactor->GetKeySym();
  if (key != "Up" && key != "Down" && key != "Left" && key != "Right") return false;
  AttachmentObject* a = m_SelectedAttachmentModel;
  if (!a) return false;

  vtkCamera* camera = renderer->GetActiveCamera();
  double dop[3], vup[3];
  camera->GetDirectionOfProjection(dop);
  camera->GetViewUp(vup);
  const CVector3d d(dop), screenUp(vup);
  // View direction cross view up points to the screen's right: looking along (0,0,-1) with up at
  // (0,1,0) gives (1,0,0).
  const CVector3d screenRight = Unit(d.CrossVector(screenUp));
  CVector3d axes[3];
  ActorAxes(a, axes);

  // The attachment's axes nearest the screen's up and right (1-based, signed).
  int o = 0, q = 0;
  // The first axis within 60 degrees of a screen direction is taken, and one beyond 120 degrees is
  // taken reversed. An axis at 150 degrees from up with i = 1 gives o = -2; one at 90 degrees is
  // passed over.
  for (int i = 0; i < 3; ++i) {
    if (o == 0) {
      const double theta = CCommonMethod::AngleOfTwoVector(axes[i], screenUp);
      if (theta < 60) o = i + 1;
      if (theta > 120) o = -(i + 1);
      if (std::abs(o) == std::abs(q)) o = 0;
    }
    if (q == 0) {
      const double theta = CCommonMethod::AngleOfTwoVector(axes[i], screenRight);
      if (theta < 60) q = i + 1;
      if (theta > 120) q = -(i + 1);
      // One axis can't serve both directions. If an axis lies 45 degrees from up and from right,
      // up has already taken it and right waits for a later axis.
      if (std::abs(q) == std::abs(o)) q = 0;
    }
  }
  CVector3d up = o > 0 ? axes[o - 1] : (o < 0 ? -axes[-o - 1] : CVector3d());
  CVector3d right = q > 0 ? axes[q - 1] : (q < 0 ? -axes[-q - 1] : CVector3d());
  // With either direction unmatched both fall back to the screen's own. A Ctrl move accepts any
  // direction, but a plain turn then works only if the screen axis coincides with one of the
  // attachment's, as RotateAttachment ignores others.
  if (o == q || o == 0 || q == 0) {
    up = screenUp;
    right = screenRight;
  }
  LOG_NOTICE("MSG#", "AttachmentFB::KeyPress", "#", "  screen axis ", o, "   ", q);
  const bool ctrl = interactor->GetControlKey() != 0;
  // For turns, up is replaced by the axis square to both. With up (0,1,0) and right (1,0,0) it is
  // (0,0,-1), into the screen, so Left and Right turn the attachment in the screen plane while Up
  // and Down tilt it about right.
  if (!ctrl) up = Unit(up.CrossVector(right));

  const float move = static_cast<float>(m_keyTranslationStep);
  const float turn = static_cast<float>(m_keyRotationStep);
  // Ctrl picks the move, no Ctrl the turn. The lambda calls the overloads that take a direction
  // and an amount, and GuardedStep puts everything back if the result is out of range.
  const bool kept = GuardedStep(a, [&] {
    if (key == "Left") ctrl ? TranslateAttachment(-right, move) : RotateAttachment(-up, turn);
    if (key == "Right") ctrl ? TranslateAttachment(right, move) : RotateAttachment(up, turn);
    if (key == "Up") ctrl ? TranslateAttachment(up, move) : RotateAttachment(-right, turn);
    if (key == "Down") ctrl ? TranslateAttachment(-up, move) : RotateAttachment(right, turn);
  });
  // Pushed and written at once: quitting before the next release keeps it.
  if (kept) PushAndSave(a);
  RenderIfShown();
  // True also when the step was rolled back: the key still counts as handled.
  return true;
}

// The direction is in world coordinates and is normalised, so step alone sets the distance. A zero
// direction is ignored.
void AttachmentFB::TranslateAttachment(CVector3d direction, float step) {
  AttachmentObject* a = m_SelectedAttachmentModel;
  if (!a || direction.Length() == 0) return;
  const CVector3d delta = direction.UnitVector() * static_cast<double>(step);
  vtkSmartPointer<vtkTransform> tooth = ToothWorldTransform(a);
  vtkNew<vtkMatrix4x4> toothMatrix, toothInverse, shift, m;
  toothMatrix->DeepCopy(tooth->GetMatrix());
  vtkMatrix4x4::Invert(toothMatrix, toothInverse);
  shift->Identity();
  for (int k = 0; k < 3; ++k) shift->SetElement(k, 3, delta[k]);
  vtkTransform* placement = a->GetPlacementTransform();
  placement->Update();
  // T^-1 * Translate(delta) * T * P: a world move kept in the tooth's frame.
  vtkMatrix4x4::Multiply4x4(toothMatrix, placement->GetMatrix(), m);
  // Reads from right to left: into the world, shift, back to the tooth. For a tooth turned 90
  // degrees about z, a world move along +x is stored as a move along -y in the tooth's frame. The
  // three products must keep this order.
  vtkMatrix4x4::Multiply4x4(shift, m, m);
  vtkMatrix4x4::Multiply4x4(toothInverse, m, m);
  placement->SetMatrix(m);
  placement->Update();
  // The adhere point stays the shape origin's place on the tooth.
  double origin[3] = {0, 0, 0};
  placement->TransformPoint(origin, origin);
  a->SetAdherePoint(CVector3d(origin));
  RenderIfShown();
}

// Turns the attachment about one of its own axes, given as a world direction. A direction that
// matches none of them within kAxisSlack leaves the placement as it is.
void AttachmentFB::RotateAttachment(CVector3d axis, float angle) {
  AttachmentObject* a = m_SelectedAttachmentModel;
  if (!a || axis.Length() == 0) return;
  const CVector3d w = axis.UnitVector();
  CVector3d axes[3];
  ActorAxes(a, axes);
  CVector3d k(0, 0, 0);
  const CVector3d unit[3] = {CVector3d(1, 0, 0), CVector3d(0, 1, 0), CVector3d(0, 0, 1)};
  for (int i = 0; i < 3; ++i) {
    const double theta = CCommonMethod::AngleOfTwoVector(w, axes[i]);
    // Finds which shape axis the world direction stands for, with its sign: if axes[2] is (0,0,1)
    // and w is (0,0,-1), the angle is 180 and k becomes (0,0,-1).
    if (theta <= kAxisSlack) k = unit[i];
    if (theta >= 180.0 - kAxisSlack) k = -unit[i];
  }
  if (k.Length() == 0) return;
  vtkTransform* placement = a->GetPlacementTransform();
  placement->PostMultiply();
  double c[3] = {0, 0, 0};
  placement->TransformPoint(c, c);
  double kk[3] = {k[0], k[1], k[2]};
  // From here on the axis and the centre c are both in the tooth frame, the frame the placement's
  // post-multiplied steps act in.
  placement->TransformVector(kk, kk);
  // The turn is about c, where the shape's origin sits. That point stays fixed, so the adhere
  // point needs no update here, unlike after a move.
  placement->Translate(-c[0], -c[1], -c[2]);
  placement->RotateWXYZ(angle, kk[0], kk[1], kk[2]);
  placement->Translate(c[0], c[1], c[2]);
  placement->Update();
  // Folds the three steps into a single matrix, so that repeated key presses don't lengthen the
  // transform's chain.
  vtkNew<vtkMatrix4x4> folded;
  folded->DeepCopy(placement->GetMatrix());
  placement->SetMatrix(folded);
  placement->Update();
  RenderIfShown();
}

// Takes Ctrl+C and Ctrl+V only. Both letter cases are compared because the key symbol changes with
// Shift and Caps Lock.
void AttachmentFB::onKeyPressEvent(vtkObject*, unsigned long, void*, void*) {
  if (!GetIsFBOpened() || !m_renderWindowManager) return;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor || !interactor->GetKeySym()) return;
  const std::string key = interactor->GetKeySym();
  if (!interactor->GetControlKey()) return;
  if (key == "C" || key == "c") CopyNewAttachment();
  if ((key == "V" || key == "v") && m_copiedAttachment && !m_copiedAttachment->GetName().empty())
    PasteCopiedAttachment();
}

// Relies on onKeyPressEvent having checked m_copiedAttachment and m_renderWindowManager; neither
// is tested again here.
void AttachmentFB::PasteCopiedAttachment() {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!mouth || !interactor) return;
  StagedPlan* plan = Plan();
  const int* at = interactor->GetEventPosition();
  vtkSmartPointer<vtkCellPicker> picker = mouth->GetToothPicker();
  vtkActor* actor = GetPickActor(at[0], at[1], MainRenderer(), picker);
  ToothID tooth = actor ? mouth->GetToothIdByActor(actor) : -1;
  ToothObject* toothObject = tooth != -1 ? mouth->GetToothObject(tooth) : nullptr;
  // With no tooth under the mouse the copy is kept, so the user can point again and paste.
  if (!toothObject) return;
  std::string name = m_copiedAttachment->GetName();
  ToothObject* copiedTooth = m_copiedAttachment->GetToothObject();
  // The pasted attachment gets its own edit transform, so stretching it later doesn't go through
  // the copied one's object.
  vtkSmartPointer<vtkTransform> edit = vtkSmartPointer<vtkTransform>::New();
  edit->DeepCopy(m_copiedAttachment->GetEditTransform());

  if (copiedTooth && copiedTooth->GetToothID() == tooth && !m_SelectedAttachmentModel) {
    // In place: a placement of its own, equal to the copy's.
    auto placement = vtkSmartPointer<vtkTransform>::New();
    placement->PostMultiply();
    placement->SetMatrix(m_copiedAttachment->GetPlacementTransform()->GetMatrix());
    placement->Update();
    CVector3d point = m_copyAdherePoint;
    // A placement is handed over here, so no normal is needed. A result of -1 means nothing was
    // added, and then the plan is neither marked nor saved.
    if (AddAttachment(name, tooth, &point, nullptr, placement, edit, true, 0) != -1 && plan) {
      plan->RecordAttaStep(tooth, true);
      plan->SetIsSaveTreatmentFile(GetArchTypeOfTooth(tooth), true);
      SaveChangeToTreatmentFiles();
    }
    // The copy is used up even if AddAttachment gave -1; another paste needs a new Ctrl+C.
    m_copiedAttachment.reset();
    return;
  }

  // FindPoint searches in the mesh's own coordinates, so the pick has to be brought into the
  // actor's frame first.
  const CVector3d pickedOnTooth = PickedInActorFrame(picker, actor);
  double picked[3] = {pickedOnTooth[0], pickedOnTooth[1], pickedOnTooth[2]};
  vtkPolyData* mesh = toothObject->GetToothPolyData();
  const vtkIdType nearest = mesh->GetNumberOfPoints() > 0 ? mesh->FindPoint(picked) : -1;
  // No nearest point: the copy stays for the next try.
  if (nearest < 0) return;
  vtkNew<vtkPolyDataNormals> normals;
  normals->SetInputData(mesh);
  normals->SplittingOff();  // point ids stay the mesh's
  normals->AutoOrientNormalsOn();
  normals->ComputePointNormalsOn();
  normals->ComputeCellNormalsOff();
  normals->Update();
  vtkDataArray* pointNormals = normals->GetOutput()->GetPointData()->GetNormals();
  if (pointNormals && nearest < pointNormals->GetNumberOfTuples()) {
    const double* nk = pointNormals->GetTuple3(nearest);
    CVector3d p(picked), n(nk[0], nk[1], nk[2]);
    // The attachment goes to the picked point itself, while its normal is that of the nearest mesh
    // vertex.
    if (AddAttachment(name, tooth, &p, &n, nullptr, edit, true, 0) != -1 && plan) {
      plan->RecordAttaStep(tooth, true);
      plan->SetIsSaveTreatmentFile(GetArchTypeOfTooth(tooth), true);
      SaveChangeToTreatmentFiles();
    }
  }
  m_copiedAttachment.reset();
}
