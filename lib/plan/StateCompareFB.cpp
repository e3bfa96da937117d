/*
 * Merges copies of a jaw's teeth into one mesh and shows it through the jaw's second actor as a
 * translucent overlay. Opening and SetState go through RecordActorState, which drops the old
 * overlays, gathers the teeth at their scanned or last planned placement and then matches the
 * overlays to the view. RecordCurToothActorState gathers them from the transforms now on the tooth
 * actors instead. The actors come from the jaws, and closing takes them off the renderer. The
 * copied jaw transforms are separate: they are kept for the getters and not applied to the
 * overlays.
 */
#include "plan/StateCompareFB.h"

#include <vtkAppendPolyData.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransformPolyDataFilter.h>

#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanObject.h"

namespace {

// The mesh moved by the transform, as one more input of the append.
void AppendMoved(vtkAppendPolyData* append, vtkPolyData* mesh, vtkTransform* transform) {
  auto filter = vtkSmartPointer<vtkTransformPolyDataFilter>::New();
  filter->SetInputData(mesh);
  filter->SetTransform(transform);
  // VTK filters run on demand; without this the output copied below would still be empty.
  filter->Update();
  auto moved = vtkSmartPointer<vtkPolyData>::New();
  moved->DeepCopy(filter->GetOutput());
  append->AddInputData(moved);
  // Run after each input, so that MapperOf finds the merged mesh ready in the output.
  append->Update();
}

// A mapper of a copy of what the append holds (an empty mesh without inputs).
vtkSmartPointer<vtkPolyDataMapper> MapperOf(vtkAppendPolyData* append) {
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  if (append->GetNumberOfInputConnections(0) > 0) mesh->DeepCopy(append->GetOutput());
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputData(mesh);
  return mapper;
}

}  // namespace

StateCompareFB::StateCompareFB()
    : m_upperArchTransform(vtkSmartPointer<vtkTransform>::New()),
      m_lowerArchTransform(vtkSmartPointer<vtkTransform>::New()) {
  m_type = FB_STATE_COMPARE;
}

StateCompareFB::~StateCompareFB() = default;

void StateCompareFB::ApplyOverlayMaterial(vtkProperty* property) {
  // VTK wants colour components from 0 to 1: 136 becomes about 0.533.
  const double colour[3] = {136 / 255.0, 157 / 255.0, 227 / 255.0};
  property->SetAmbient(0.3);
  property->SetDiffuse(0.8);
  property->SetSpecular(0.5);
  property->SetSpecularPower(20);
  property->SetAmbientColor(colour[0], colour[1], colour[2]);
  property->SetDiffuseColor(colour[0], colour[1], colour[2]);
  property->SetSpecularColor(colour[0], colour[1], colour[2]);
  property->SetOpacity(0.6);
}

void StateCompareFB::OnFBOpen() {
  // Closing does not reset m_compareState, so the block reopens in the state it was last used in.
  RecordActorState(m_compareState);
  Render();
}

void StateCompareFB::OnFBClose() {
  RemoveOverlays();
  Render();
}

void StateCompareFB::RemoveOverlays() {
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  // Loops over the addresses of the members, so the null below lands in the members themselves.
  // The actor leaves the renderer first, while the pointer is still there; without a renderer the
  // members are cleared all the same.
  for (vtkSmartPointer<vtkActor>* actor : {&m_upperCompareActor, &m_lowerCompareActor}) {
    if (*actor && renderer) renderer->RemoveActor(*actor);
    *actor = nullptr;
  }
}

void StateCompareFB::OnArchVisible(const ArchType& arch) {
  if (!m_opened) return;
  const bool upper = arch == kUpperArch || arch == kBothArch;
  const bool lower = arch != kUpperArch;
  if (m_upperCompareActor) m_upperCompareActor->SetVisibility(upper);
  if (m_lowerCompareActor) m_lowerCompareActor->SetVisibility(lower);
}

// The value is not checked: RecordActorState treats anything but TargetState as the scanned
// placement.
void StateCompareFB::SetState(int state) {
  if (!m_opened) return;
  m_compareState = state;
  RecordActorState(state);
  Render();
}

void StateCompareFB::RecordActorState(int state) {
  m_compareState = state;
  // Before the test for a mouth, so that without a case no old overlay stays on view.
  RemoveOverlays();
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth) return;
  auto* plan = m_functionBlockManager
                   ? dynamic_cast<TreatmentPlanFB*>(m_functionBlockManager->GetFunctionBlock(FB_TREATMENT_PLAN))
                   : nullptr;
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    ArchObject* arch = mouth->GetArchObject(jaw);
    if (!arch || !arch->GetSecondArchActor()) continue;
    TreatmentPlanObject* jawPlan = plan ? plan->GetTreatmentPlanObject(jaw) : nullptr;
    auto append = vtkSmartPointer<vtkAppendPolyData>::New();
    for (ToothID id : GetToothIDsOfArch(jaw)) {
      ToothObject* tooth = mouth->GetToothObject(id);
      if (!tooth || tooth->GetIsPullOut() || !tooth->GetToothPolyData()) continue;
      auto copy = vtkSmartPointer<vtkPolyData>::New();
      copy->DeepCopy(tooth->GetToothPolyData());
      // A VTK mapper colours by point scalars when there are some; without them the overlay's
      // material decides the colour.
      copy->GetPointData()->SetScalars(nullptr);
      double bounds[6];
      copy->GetBounds(bounds);
      const double c[3] = {(bounds[0] + bounds[1]) / 2, (bounds[2] + bounds[3]) / 2, (bounds[4] + bounds[5]) / 2};
      auto transform = vtkSmartPointer<vtkTransform>::New();
      // With PostMultiply each later call acts after the earlier ones, so the steps below run in
      // the order they are written.
      transform->PostMultiply();
      // Null in the initial state, for a jaw without a plan object, or when the plan has no
      // transform for the tooth. The transform then stays an identity and the copy lies where the
      // tooth's mesh lies.
      vtkSmartPointer<vtkTransform> last =
          state == TargetState && jawPlan ? jawPlan->GetTheLastStepToothTransform(id) : nullptr;
      if (last) {
        // A hair larger, so that the copy does not flicker into the tooth it covers.
        transform->Translate(-c[0], -c[1], -c[2]);
        // Scaled about the centre of the bounding box: for x from 2 to 6 the centre is 4, and the
        // ends move to 1.998 and 6.002. Scaled about the origin, the tooth would also shift away
        // from its place.
        transform->Scale(1.001, 1.001, 1.001);
        transform->Translate(c[0], c[1], c[2]);
        transform->Concatenate(last);
      }
      AppendMoved(append, copy, transform);
    }
    vtkSmartPointer<vtkPolyDataMapper> mapper = MapperOf(append);
    // A reference to the jaw's member, so the assignment is what RemoveOverlays later finds.
    vtkSmartPointer<vtkActor>& actor = CompareActor(jaw);
    actor = arch->GetSecondArchActor();
    ApplyOverlayMaterial(actor->GetProperty());
    if (renderer) renderer->AddActor(actor);
    actor->SetMapper(mapper);
  }
  if (m_molvraData) OnArchVisible(m_molvraData->GetVisibleArch());
}

// Keeps overlay actors that are already there and exchanges just their mapper. It neither renders
// nor sets the visibility, so the caller has to render.
void StateCompareFB::RecordCurToothActorState() {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth) return;
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    ArchObject* arch = mouth->GetArchObject(jaw);
    if (!arch || !arch->GetSecondArchActor()) continue;
    auto append = vtkSmartPointer<vtkAppendPolyData>::New();
    for (ToothID id : GetToothIDsOfArch(jaw)) {
      ToothObject* tooth = mouth->GetToothObject(id);
      if (!tooth || tooth->GetIsPullOut() || !tooth->GetToothPolyData() || !tooth->GetToothActor()) continue;
      double bounds[6];
      tooth->GetToothPolyData()->GetBounds(bounds);
      const double c[3] = {(bounds[0] + bounds[1]) / 2, (bounds[2] + bounds[3]) / 2, (bounds[4] + bounds[5]) / 2};
      auto transform = vtkSmartPointer<vtkTransform>::New();
      transform->PostMultiply();
      transform->Translate(-c[0], -c[1], -c[2]);
      transform->Scale(1.0001, 1.0001, 1.0001);
      transform->Translate(c[0], c[1], c[2]);
      // Joined last, so the shown placement acts on the scaled tooth. An actor without a user
      // transform shows its mesh as it lies, and so does the copy.
      if (vtkLinearTransform* shown = tooth->GetToothActor()->GetUserTransform()) transform->Concatenate(shown);
      AppendMoved(append, tooth->GetToothPolyData(), transform);
    }
    vtkSmartPointer<vtkPolyDataMapper> mapper = MapperOf(append);
    vtkSmartPointer<vtkActor>& actor = CompareActor(jaw);
    if (!actor) {
      actor = arch->GetSecondArchActor();
      ApplyOverlayMaterial(actor->GetProperty());
      if (renderer) renderer->AddActor(actor);
    }
    actor->SetMapper(mapper);
  }
}

void StateCompareFB::SetArchTrans() {
  LOG_INFO("copies the jaw transforms");
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth) return;
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    ArchObject* arch = mouth->GetArchObject(jaw);
    if (!arch || !arch->GetArchTransform()) continue;
    // SetMatrix below copies the elements, so the copies do not follow a jaw by themselves;
    // OnArchMove calls this method again after each move.
    arch->GetArchTransform()->Update();
    (jaw == kUpperArch ? m_upperArchTransform : m_lowerArchTransform)->SetMatrix(arch->GetArchTransform()->GetMatrix());
  }
}
