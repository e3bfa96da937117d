/*
 * Places shapes from a repository on teeth and keeps the registry, by tooth, that owns them. Both
 * AddAttachment overloads make an attachment, give it a pose, deform it and test its position
 * before Register enters it in the pick list, the registry and the renderer; a failure before that
 * deletes it and returns -1. The actor's transform applies the edit, the placement and the tooth's
 * motion in that order. Initialized loads the repository, without which nothing can be added, and
 * opening the block calls it.
 */
#include "attachment/AttachmentFB.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>

#include <vtkActor.h>
#include <vtkCellPicker.h>
#include <vtkDataSet.h>
#include <vtkPropCollection.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "attachment/AttachmentAxisObject.h"
#include "attachment/AttachmentFactory.h"
#include "attachment/AttachmentObject.h"
#include "attachment/AttatchmentList.h"
#include "core/ConsoleLog.h"
#include "core/LibraryTables.h"
#include "core/MolvraData.h"
#include "core/MouseDrag.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CTransformAssistant.h"
#include "attachment/StagedPlan.h"

AttachmentFB::AttachmentFB()
    : m_attachmentPicker(vtkSmartPointer<vtkCellPicker>::New()),
      m_revertTransform(vtkSmartPointer<vtkTransform>::New()) {
  m_type = FB_ATTACHMENT;
  // Picks are tested against the listed actors only, and Register adds each attachment's actor to
  // that list.
  m_attachmentPicker->PickFromListOn();
  m_revertTransform->PostMultiply();
}

// Each actor leaves the renderer before its attachment is deleted, since the renderer holds its
// own reference and would go on drawing it. After OnFBExit the registry is empty and m_axis is
// null, so those steps then do nothing.
AttachmentFB::~AttachmentFB() {
  RemoveKeyObserver();
  vtkRenderer* renderer = MainRenderer();
  for (auto& entry : m_registry)
    for (AttachmentObject* a : entry.second) {
      if (renderer && a->GetActor()) renderer->RemoveActor(a->GetActor());
      delete a;
    }
  m_registry.clear();
  delete m_AttatchmentRepositoryPtr;
  delete m_axis;
  m_SelectedAttachmentModel = nullptr;
}

// Searches the code table by value and gives the type number, or -1 when no entry has this code.
int AttachmentFB::FromString(const std::string& code) {
  for (const auto& entry : AttachmentTypeCodes())
    if (entry.second == code) return entry.first;
  return -1;
}

// ---------------------------------------------------------------- helpers

StagedPlan* AttachmentFB::Plan() const {
  // The cast gives null when the block is absent or of another type, so callers test the result
  // before they record or save.
  return m_functionBlockManager ? dynamic_cast<StagedPlan*>(m_functionBlockManager->GetFunctionBlock(FB_TREATMENT_PLAN))
                                : nullptr;
}

vtkRenderer* AttachmentFB::MainRenderer() const {
  return m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
}

void AttachmentFB::RenderIfShown() {
  if (m_renderWindowManager) m_renderWindowManager->Render();
}

void AttachmentFB::HideAxis() {
  if (m_axis) m_axis->HideAxis();
}

// ---------------------------------------------------------------- life cycle

void AttachmentFB::Initialized() {
  // Both members are made only when missing, so repeated calls cost nothing. OnFBExit drops the
  // handle but keeps the repository; the next opening then rebuilds just the handle.
  if (!m_AttatchmentRepositoryPtr) {
    m_AttatchmentRepositoryPtr = new AttatchmentList;
    m_AttatchmentRepositoryPtr->LoadFromFolder(MouthObject::GetExePath(true) + "attachments/");
  }
  if (!m_axis) {
    m_axis = new AttachmentAxisObject(m_renderWindowManager ? m_renderWindowManager->GetMaskRenderer() : nullptr);
    m_axis->HideAxis();
  }
}

// The tooth-moving block is closed before this one takes the key observer, and OnFBClose opens it
// again as its last step, once the selection, handle and edit state here are cleared.
void AttachmentFB::OnFBOpen() {
  if (m_functionBlockManager)
    if (AbstractFunctionBlock* move = m_functionBlockManager->GetFunctionBlock(FB_MOVE_TOOTH))
      move->CloseFunctionBlock();
  Initialized();
  m_attachmentsShown = true;
  AddKeyObserver();
  RenderIfShown();
}

void AttachmentFB::OnFBClose() {
  for (auto& entry : m_registry)
    for (AttachmentObject* a : entry.second) a->SetSelected(false);
  HideAxis();
  m_SelectedAttachmentModel = nullptr;
  RemoveKeyObserver();
  ClearEditState();
  RenderIfShown();
  if (m_functionBlockManager)
    if (AbstractFunctionBlock* move = m_functionBlockManager->GetFunctionBlock(FB_MOVE_TOOTH))
      move->OpenFunctionBlock();
}

void AttachmentFB::OnFBExit() {
  delete m_axis;
  m_axis = nullptr;
  vtkRenderer* renderer = MainRenderer();
  for (auto& entry : m_registry)
    for (AttachmentObject* a : entry.second) {
      if (renderer && a->GetActor()) renderer->RemoveActor(a->GetActor());
      // The picker's entry is removed through the attachment's actor, so this has to come before
      // the delete.
      m_attachmentPicker->DeletePickList(a->GetActor());
      delete a;
    }
  m_registry.clear();
  // The objects are gone: no pointer to them may stay.
  m_SelectedAttachmentModel = nullptr;
  m_hoveredAttachment = nullptr;
  m_copiedAttachment.reset();
}

// ---------------------------------------------------------------- registry

std::list<AttachmentObject*> AttachmentFB::GetAttachmentListWithGivenToothID(ToothID tooth) const {
  // Tooth numbers run from 1 to 32; others get an empty list without a lookup.
  if (tooth < 1 || tooth > 32) return {};
  return GetAttachmentModelFromToothID(tooth);
}

std::list<AttachmentObject*> AttachmentFB::GetAttachmentModelFromToothID(int tooth) const {
  auto found = m_registry.find(tooth);
  // The list is a copy, but its pointers still belong to the registry and die with it in OnFBExit.
  // Using find instead of the index operator keeps a query from creating an empty entry.
  return found == m_registry.end() ? std::list<AttachmentObject*>() : found->second;
}

void AttachmentFB::GetAttachmentModelFromToothID(std::list<AttachmentObject*>& out, int tooth) const {
  out = GetAttachmentModelFromToothID(tooth);
}

AttachmentObject* AttachmentFB::GetAttachmentModelFromActor(vtkActor* actor) const {
  // A missed pick arrives here as null and must not be compared with the attachments' actors.
  if (!actor) return nullptr;
  for (const auto& entry : m_registry)
    for (AttachmentObject* a : entry.second)
      if (a->GetActor() == actor) return a;
  return nullptr;
}

// From here on the registry owns the attachment, filed under the number its tooth has now. Callers
// come here only after their checks, so a rejected attachment can simply be deleted.
void AttachmentFB::Register(AttachmentObject* a) {
  m_attachmentPicker->AddPickList(a->GetActor());
  m_registry[a->GetToothObject()->GetToothID()].push_back(a);
  if (vtkRenderer* renderer = MainRenderer()) renderer->AddActor(a->GetActor());
  RenderIfShown();
}

void AttachmentFB::Discard(AttachmentObject* a) {
  // For attachments not yet registered: the selection is cleared first so that it does not point
  // at a deleted object.
  if (m_SelectedAttachmentModel == a) m_SelectedAttachmentModel = nullptr;
  delete a;
}

// ---------------------------------------------------------------- adding

AttachmentObject* AttachmentFB::MakeAttachment(const std::string& name, ToothObject* tooth, vtkTransform* edit,
                                               vtkTransform*& actorTransform) {
  // Callers have already checked that the name is in the repository, so the index is not tested
  // again.
  const int index = m_AttatchmentRepositoryPtr->FindIndexByName(name);
  auto* a = new AttachmentObject;
  a->SetName(name);
  a->SetPolyData(m_AttatchmentRepositoryPtr->GetShapeByIndex(index));
  a->SetToothObject(tooth);
  {
    AttachmentFactory factory;
    // The factory writes the kind's parameters into a; the object it returns is not needed and is
    // deleted at once.
    delete factory.CreateAttachment(FromString(name), a);
  }
  a->LoadDeformPoints(MouthObject::GetExePath(true) + "attachments/");
  a->SetVisibleFlag(true);

  auto user = vtkSmartPointer<vtkTransform>::New();
  // PostMultiply makes later concatenations act after the earlier ones. The edit goes in here, and
  // the callers append the placement and then the tooth's motion.
  user->PostMultiply();
  user->Identity();
  if (edit) {
    a->GetEditTransform()->DeepCopy(edit);
    a->GetEditTransform()->Update();
  }
  user->Concatenate(a->GetEditTransform());
  a->GetActor()->SetUserTransform(user);
  // The raw pointer outlives this method because the actor holds a reference to the transform.
  actorTransform = user;
  return a;
}

// Builds a right-angled frame at p with n as height: x is FACC cross n and y is n cross x. With
// FACC (0,1,0) and n (0,0,1), x is (1,0,0) and y is (0,1,0), so the shape is only shifted to p.
vtkSmartPointer<vtkTransform> AttachmentFB::FreshPose(AttachmentObject* a, ToothObject* tooth, const CVector3d& p,
                                                      const CVector3d& n) {
  CVector3d facc;
  if (ToothFeatureObject* feature = tooth->GetToothFeatureObject()) facc = feature->GetToothFACCDirection();
  CVector3d x = facc.CrossVector(n);
  if (x.Length() < 1e-12) {
    // FACC along the normal: the tooth's first axis, square to the normal.
    CVector3d first;
    tooth->GetFirstAxis(first);
    // Takes away the part of first that lies along n; dividing by n·n means n need not be unit
    // length. For first (1,0,1) and n (0,0,2) the factor is 2/4, which leaves (1,0,0). The lower
    // bound prevents a division by zero.
    x = first - n * (first.DotVector(n) / std::max(n.DotVector(n), 1e-300));
    if (x.Length() < 1e-12)
      x = std::fabs(n[0]) < 0.9 ? CVector3d(1, 0, 0).CrossVector(n) : CVector3d(0, 1, 0).CrossVector(n);
  }
  x = x.UnitVector();
  const CVector3d y = n.CrossVector(x).UnitVector();
  vtkSmartPointer<vtkTransform> q =
      CTransformAssistant::CreatePoseTransfrom(CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0), p, x, y);
  q->PostMultiply();
  // The half turn must go about the line through p, so p is moved to the origin first and moved
  // back afterwards. Rotating without this would swing the attachment away from its point.
  q->Translate(-p[0], -p[1], -p[2]);
  const std::string& quadrant = ToothQuadrantWords().at(tooth->GetToothID());
  const int rule = a->GetRotationRule();
  // The rule number selects the quadrants where the shape is turned: rule 1 turns it in ONE and
  // TWO, rule 2 in THREE and FOUR, rule 3 in TWO and FOUR. Other values never turn it. The turn is
  // about n, so the height direction stays while x and y are reversed.
  const bool turn = (rule == 1 && (quadrant == "ONE" || quadrant == "TWO")) ||
                    (rule == 2 && (quadrant == "THREE" || quadrant == "FOUR")) ||
                    (rule == 3 && (quadrant == "TWO" || quadrant == "FOUR"));
  if (turn) q->RotateWXYZ(180.0, n[0], n[1], n[2]);
  q->Translate(p[0], p[1], p[2]);
  q->Update();
  return q;
}

vtkSmartPointer<vtkTransform> AttachmentFB::CopiedPose(const CVector3d& p, const CVector3d& n) {
  auto q = vtkSmartPointer<vtkTransform>::New();
  q->PostMultiply();
  // Takes the matrix, not the transform, so that moving the result leaves the copied attachment
  // where it is. The caller makes sure that m_copiedAttachment is set.
  q->SetMatrix(m_copiedAttachment->GetPlacementTransform()->GetMatrix());
  // The shift carries the copied adhere point onto the new one: from (1,2,3) to (4,2,3) it is
  // (3,0,0).
  const CVector3d shift = p - m_copyAdherePoint;
  q->Translate(shift[0], shift[1], shift[2]);
  q->Update();
  // Turned in place: the copy's height axis, as placed, is carried onto n
  // about its own origin, which goes to p; the rest of its orientation stays.
  double origin[3] = {0, 0, 0};
  double axis[3] = {0, 0, 1};
  q->TransformPoint(origin, origin);
  q->TransformVector(axis, axis);
  auto turn = vtkSmartPointer<vtkTransform>::New();
  if (CTransformAssistant::TransVectorFromTo(CVector3d(origin[0], origin[1], origin[2]),
                                             CVector3d(axis[0], axis[1], axis[2]), p, n, turn))
    q->Concatenate(turn->GetMatrix());
  q->Update();
  return q;
}

// Measures only the translation. The limit itself still passes: (6000,8000,0) has length 10000 and
// is accepted. A null transform counts as in range.
bool AttachmentFB::IsTransformException(vtkTransform* transform) {
  if (!transform) return false;
  double position[3];
  transform->GetPosition(position);
  return std::sqrt(position[0] * position[0] + position[1] * position[1] + position[2] * position[2]) > 10000.0;
}

bool AttachmentFB::HasTransformException(AttachmentObject* a) {
  if (!a) return false;
  // The actor's transform is tested as well as its parts, because it also contains the tooth's
  // motion and the sum can be out of range when the edit and the placement are not.
  vtkLinearTransform* user = a->GetActor() ? a->GetActor()->GetUserTransform() : nullptr;
  return IsTransformException(a->GetEditTransform()) || IsTransformException(a->GetPlacementTransform()) ||
         IsTransformException(vtkTransform::SafeDownCast(user));
}

void AttachmentFB::ShowMessageBox(AttachmentObject* a) {
  if (HasTransformException(a)) NotifyTransformException();
}

void AttachmentFB::LogPlacement(const char* title, vtkTransform* placement) {
  LOG_NOTICE(title);
  vtkMatrix4x4* m = placement->GetMatrix();
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) LOG_NOTICE(m->GetElement(r, c), ";  ");
    // The line break goes straight to std::cout, so it needs its own test of the log threshold.
    if (molvra_log_detail::Threshold() >= 2) std::cout << std::endl;
  }
}

namespace {

// Restriction 1 is narrower for automatic placing: tooth 6 is accepted when a point was given (6
// to 11) but refused when the point is computed (7 to 10). Restriction 2 accepts 6 and 11 in both
// cases, and other values set no limit.
bool ToothAllowed(int restriction, ToothID tooth, bool automatic) {
  if (restriction == 1) return automatic ? (tooth >= 7 && tooth <= 10) : (tooth >= 6 && tooth <= 11);
  if (restriction == 2) return tooth == 6 || tooth == 11;
  return true;
}

}  // namespace

// Adds at a given point, either with a ready placement or with a normal from which the pose is
// built; one of the two is required. Returns the shape's index in the repository, or -1 with
// nothing registered.
int AttachmentFB::AddAttachment(std::string& name, ToothID& tooth, CVector3d* point, CVector3d* normal,
                                vtkTransform* placement, vtkSmartPointer<vtkTransform> edit, bool select,
                                AttachmentPositionType) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  ToothObject* toothObject = mouth ? mouth->GetToothObject(tooth) : nullptr;
  if (name.empty() || !toothObject || !m_AttatchmentRepositoryPtr) return -1;
  const int index = m_AttatchmentRepositoryPtr->FindIndexByName(name);
  if (index < 0 || !point || (!placement && !normal)) return -1;

  vtkTransform* user = nullptr;
  AttachmentObject* a = MakeAttachment(name, toothObject, edit, user);
  // The selection is set before the checks, so every failure below has to clear it before a is
  // deleted.
  if (select) m_SelectedAttachmentModel = a;
  // A copy of the tooth's matrix for the handle; it stays identity when the tooth has no
  // transform.
  auto toothTransform = vtkSmartPointer<vtkTransform>::New();
  if (vtkLinearTransform* t = toothObject->GetToothActor()->GetUserTransform())
    toothTransform->SetMatrix(t->GetMatrix());

  // A given placement is used as it stands: the side and tooth checks belong to the other branch,
  // and the attachment starts unselected with the handle left alone.
  if (placement) {
    a->SetSelected(false);
    SelectShaderAttachment(a, a->GetColor());
    a->SetAdherePoint(*point);
    a->SetPreviousAdherePoint(*point);
    a->SetPlacementTransform(placement);
    LOG_NOTICE("curAdherePoint: ", (*point)[0], ";  ", (*point)[1], ";  ", (*point)[2]);
    user->PostMultiply();
    // The edit is already inside user, so the order becomes edit, placement, tooth.
    user->Concatenate(placement);
    if (vtkLinearTransform* t = toothObject->GetToothActor()->GetUserTransform()) user->Concatenate(t);
    user->Update();
    a->SetActorVisibility(true);
    LogPlacement("READ AddAttachment transFromOrigToTooth", placement);
  } else {
    const CVector3d p = *point;
    a->SetSelected(true);
    a->SetAdherePoint(p);
    a->SetPreviousAdherePoint(p);
    SelectShaderAttachment(a, a->GetColor());
    LOG_NOTICE("adherePointOrignalTooth: ", p[0], ";  ", p[1], ";  ", p[2]);
    // The side check works on a copy, so the pose below is built from the point exactly as it was
    // given.
    CVector3d side = p;
    if (!JudgeWhetherTheAdherePointOnRightSide(a->GetSide(), side, toothObject) ||
        !ToothAllowed(a->GetToothRestriction(), tooth, false)) {
      // A refused position also ends the current selection: every registered attachment is
      // deselected and the handle hidden.
      for (auto& entry : m_registry)
        for (AttachmentObject* other : entry.second) other->SetSelected(false);
      m_SelectedAttachmentModel = nullptr;
      HideAxis();
      delete a;
      return -1;
    }
    const CVector3d n = *normal;
    // The copied orientation is used only when not adding by name and a copy exists; CopiedPose
    // reads the copy without testing it.
    vtkSmartPointer<vtkTransform> q =
        m_addByName || !m_copiedAttachment ? FreshPose(a, toothObject, p, n) : CopiedPose(p, n);
    a->SetPlacementTransform(q);
    user->Concatenate(q);
    if (vtkLinearTransform* t = toothObject->GetToothActor()->GetUserTransform()) user->Concatenate(t);
    LogPlacement("AddAttachment transFromOrigToTooth", q);
    user->Update();
    if (m_axis) {
      // The transform goes first, because the visibility rule reads the handle's world axes from
      // it.
      m_axis->UpdateAxisTransform(q, toothTransform);
      m_axis->UpdateAxisVisibility();
    }
  }

  a->DeformToTooth(MainRenderer());
  if (HasTransformException(a)) {
    // Out of range: nothing is registered or recorded, and the user is told.
    ShowMessageBox(a);
    if (m_SelectedAttachmentModel == a) HideAxis();
    Discard(a);
    return -1;
  }
  Register(a);
  return index;
}

// Adds at a point and normal computed from a position code. It always builds a fresh pose, does
// not change which attachment is selected, and shows no message when the result is out of range.
int AttachmentFB::AddAttachment(std::string& name, ToothID& tooth, AttachmentPositionType position) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  ToothObject* toothObject = mouth ? mouth->GetToothObject(tooth) : nullptr;
  if (name.empty() || !toothObject || !m_AttatchmentRepositoryPtr) return -1;
  const int index = m_AttatchmentRepositoryPtr->FindIndexByName(name);
  if (index < 0) return -1;

  vtkTransform* user = nullptr;
  // The attachment has to exist before the point is known, since the calculation takes it as an
  // input. Each early return therefore deletes it.
  AttachmentObject* a = MakeAttachment(name, toothObject, nullptr, user);
  CVector3d p, n;
  if (!CalAdherePointAndNormal(tooth, position, a, p, n)) {
    delete a;
    return -1;
  }
  a->SetSelected(false);
  a->SetAdherePoint(p);
  a->SetPreviousAdherePoint(p);
  SelectShaderAttachment(a, a->GetColor());
  if (!JudgeWhetherTheAdherePointOnRightSide(a->GetSide(), p, toothObject) ||
      !ToothAllowed(a->GetToothRestriction(), tooth, true)) {
    // Unlike the overload that takes a point, this one leaves the selected attachment marked and
    // deselects only the others.
    for (auto& entry : m_registry)
      for (AttachmentObject* other : entry.second)
        if (other != m_SelectedAttachmentModel) other->SetSelected(false);
    HideAxis();
    delete a;
    return -1;
  }
  vtkSmartPointer<vtkTransform> q = FreshPose(a, toothObject, p, n);
  a->SetPlacementTransform(q);
  user->Concatenate(q);
  if (vtkLinearTransform* t = toothObject->GetToothActor()->GetUserTransform()) user->Concatenate(t);
  user->Update();
  a->DeformToTooth(MainRenderer());
  if (HasTransformException(a)) {
    // A plain delete is enough, as this attachment was never made the selected one.
    delete a;
    return -1;
  }
  Register(a);
  return index;
}

void AttachmentFB::SaveChangeToTreatmentFiles() {
  if (StagedPlan* plan = Plan()) plan->SaveTreatmentFile();
}

vtkActor* AttachmentFB::GetPickActor(int x, int y, vtkRenderer* renderer, vtkSmartPointer<vtkCellPicker> picker) {
  if (!renderer || !picker) return nullptr;
  picker->Pick(x, y, 0, renderer);
  // A negative cell id means the ray hit no cell. The picker keeps the details of the hit, which
  // PasteAttachment reads afterwards.
  return picker->GetCellId() < 0 ? nullptr : picker->GetActor();
}

// Picks a tooth as GetPickActor does, but with a cell locator for the mesh of the tooth being
// dragged on. When that tooth has no mesh or no cells, the ordinary tooth picker is used.
vtkActor* AttachmentFB::PickToothForDrag(int x, int y, ToothObject* own) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth) return nullptr;
  vtkSmartPointer<vtkCellPicker> teeth = mouth->GetToothPicker();
  vtkMapper* mapper = own && own->GetToothActor() ? own->GetToothActor()->GetMapper() : nullptr;
  vtkDataSet* mesh = mapper ? mapper->GetInput() : nullptr;
  if (!teeth || !mesh || mesh->GetNumberOfCells() == 0) return GetPickActor(x, y, MainRenderer(), teeth);
  // Without a locator the picker tests every cell of the tooth under the
  // mouse at every step; VTK does not rebuild a locator whose mesh changed,
  // so it is rebuilt here when the mesh's time moves.
  if (mesh != m_dragLocatorMesh || mesh->GetMTime() != m_dragLocatorTime) {
    m_dragLocator = vtkSmartPointer<vtkStaticCellLocator>::New();
    m_dragLocator->SetDataSet(mesh);
    m_dragLocator->BuildLocator();
    m_dragLocatorMesh = mesh;
    m_dragLocatorTime = mesh->GetMTime();
  }
  if (!m_dragPicker) m_dragPicker = vtkSmartPointer<vtkCellPicker>::New();
  // Tolerance and pick list are copied from the tooth picker on each call, so both pickers accept
  // the same teeth even after the list has changed.
  m_dragPicker->SetTolerance(teeth->GetTolerance());
  m_dragPicker->PickFromListOn();
  m_dragPicker->InitializePickList();
  vtkPropCollection* list = teeth->GetPickList();
  list->InitTraversal();
  while (vtkProp* prop = list->GetNextProp()) m_dragPicker->AddPickList(prop);
  // Drops the locator of an earlier mesh, and keeps the same one from being added again at every
  // mouse step.
  m_dragPicker->RemoveAllLocators();
  m_dragPicker->AddLocator(m_dragLocator);
  return GetPickActor(x, y, MainRenderer(), m_dragPicker);
}

// Adds the attachment named in m_CurSelectAttachmentName to the tooth under the mouse, then
// records and saves the change.
void AttachmentFB::PasteAttachment() {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!GetIsFBOpened() || !mouth || !m_renderWindowManager) return;
  // Makes AddAttachment build a fresh pose even if a copied attachment is held.
  m_addByName = true;
  StagedPlan* plan = Plan();

  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return;
  int* position = interactor->GetEventPosition();
  vtkSmartPointer<vtkCellPicker> picker = mouth->GetToothPicker();
  vtkActor* actor = GetPickActor(position[0], position[1], MainRenderer(), picker);
  ToothID tooth = mouth->GetToothIdByActor(actor);
  m_SelectedAttachmentModel = GetAttachmentModelFromActor(actor);
  if (tooth == -1 || m_CurSelectAttachmentName.empty()) return;
  ToothObject* toothObject = mouth->GetToothObject(tooth);
  if (!toothObject) return;

  // The point is wanted in the tooth's own frame, because AddAttachment appends the tooth's motion
  // after the placement; a world point would be moved twice.
  CVector3d p = PickedInActorFrame(picker, actor);
  // The picked spot counts only on the lingual side. Elsewhere the tooth's FA point replaces it,
  // if the tooth has features.
  if (!IsLingualSide(p, toothObject))
    if (ToothFeatureObject* feature = mouth->GetToothFeatureObject(tooth)) p = feature->GetFAPoint();

  vtkNew<vtkPolyDataNormals> normals;
  normals->SetInputData(toothObject->GetToothPolyData());
  // Splitting would duplicate points along sharp edges. Without it the output keeps the mesh's
  // point numbering, so an index found in the mesh also fits the normals.
  normals->SplittingOff();
  normals->AutoOrientNormalsOn();
  normals->ComputePointNormalsOn();
  normals->ComputeCellNormalsOff();
  normals->Update();
  vtkPolyData* mesh = toothObject->GetToothPolyData();
  double at[3] = {p[0], p[1], p[2]};
  // The normal is that of the mesh point nearest to p, not one interpolated within the cell. An
  // empty mesh gives -1, and the method then stops.
  const vtkIdType k = mesh->GetNumberOfPoints() > 0 ? mesh->FindPoint(at) : -1;
  vtkDataArray* pointNormals = normals->GetOutput()->GetPointData()->GetNormals();
  if (k == -1 || !pointNormals || k >= pointNormals->GetNumberOfTuples()) return;
  double* nk = pointNormals->GetTuple3(k);
  // GetTuple3 returns a buffer owned by the array, so its values are copied at once.
  CVector3d n(nk[0], nk[1], nk[2]);

  const int r = AddAttachment(m_CurSelectAttachmentName, tooth, &p, &n, nullptr, nullptr, true, 0);
  // A refused attachment leaves the plan untouched. The tooth's arch is marked for saving before
  // the save is run.
  if (r != -1 && plan) {
    plan->RecordAttaStep(tooth, true);
    plan->SetIsSaveTreatmentFile(GetArchTypeOfTooth(tooth), true);
    SaveChangeToTreatmentFiles();
  }
}
