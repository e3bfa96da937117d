/*
 * Prepares the window for a video export: sets the viewpoint and overlays of the main view and,
 * for view options 5 and 6, fills sub-views with teeth, gum and the chosen overlays. OnFBOpen
 * drives this from m_viewOption and the m_isShow flags, which have to be set before it runs. Each
 * sub-view has two actor lists, one for attachments and one for the rest, and AddToSubView records
 * there what it puts in a renderer. OnFBClose uses the lists to take the actors out again, then
 * clears the flags.
 */
#include "plan/VideoExportParameterSettingFB.h"

#include <vtkActor2D.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>

#include "core/CMToLocalXFM.h"
#include "anatomy/SproutHatObject.h"
#include "arch/OcclusalInterferenceFB.h"
#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "attachment/IprObject.h"
#include "attachment/SetIprFB.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "core/ViewpointControlFB.h"
#include "plan/StateCompareFB.h"
#include "plan/TreatmentPlanFB.h"
#include "prepare/ToothNumberFB.h"

namespace {

// Null when there is no manager, no such block, or a block of another class, so callers need one
// test for all three.
template <class Block>
Block* BlockOf(FunctionBlockManager* manager, FunctionBlockType type) {
  return manager ? dynamic_cast<Block*>(manager->GetFunctionBlock(type)) : nullptr;
}

}  // namespace

VideoExportParameterSettingFB::VideoExportParameterSettingFB()
    : m_upperOcclusalActors(vtkSmartPointer<vtkActorCollection>::New()),
      m_lowerOcclusalActors(vtkSmartPointer<vtkActorCollection>::New()),
      m_rightActors(vtkSmartPointer<vtkActorCollection>::New()),
      m_leftActors(vtkSmartPointer<vtkActorCollection>::New()),
      m_upperOcclusalAttachments(vtkSmartPointer<vtkActorCollection>::New()),
      m_lowerOcclusalAttachments(vtkSmartPointer<vtkActorCollection>::New()),
      m_rightAttachments(vtkSmartPointer<vtkActorCollection>::New()),
      m_leftAttachments(vtkSmartPointer<vtkActorCollection>::New()) {
  m_type = FB_VIDEO_EXPORT_PARAMETER_SETTING;
}

VideoExportParameterSettingFB::~VideoExportParameterSettingFB() = default;

void VideoExportParameterSettingFB::InitialParameter() {
  m_isShowAttachment = false;
  m_isShowIpr = false;
  m_isShowToothNumber = false;
  m_isShowStateCompare = false;
  m_isShowOcclusalInterference = false;
  m_viewOption = 1;
}

vtkRenderer* VideoExportParameterSettingFB::SubViewRenderer(int subView) const {
  if (!m_renderWindowManager) return nullptr;
  switch (subView) {
    case kUpperOcclusalView:
      return m_renderWindowManager->GetUpOclViewRenderer();
    case kLowerOcclusalView:
      return m_renderWindowManager->GetLowOclViewRenderer();
    case kRightView:
      return m_renderWindowManager->GetRightViewRenderer();
    case kLeftView:
      return m_renderWindowManager->GetLeftViewRenderer();
    default:
      return nullptr;
  }
}

// The constructor creates all four lists, so a known view has one. Another number gives null, but
// AddToSubView stops before that because SubViewRenderer has no renderer for it either.
vtkActorCollection* VideoExportParameterSettingFB::GetSubViewActors(int subView) const {
  switch (subView) {
    case kUpperOcclusalView:
      return m_upperOcclusalActors;
    case kLowerOcclusalView:
      return m_lowerOcclusalActors;
    case kRightView:
      return m_rightActors;
    case kLeftView:
      return m_leftActors;
    default:
      return nullptr;
  }
}

// Kept apart from the other actors so that attachments can be taken out and added again without
// touching the teeth.
vtkActorCollection* VideoExportParameterSettingFB::GetSubViewAttachments(int subView) const {
  switch (subView) {
    case kUpperOcclusalView:
      return m_upperOcclusalAttachments;
    case kLowerOcclusalView:
      return m_lowerOcclusalAttachments;
    case kRightView:
      return m_rightAttachments;
    case kLeftView:
      return m_leftAttachments;
    default:
      return nullptr;
  }
}

// Callers test m_molvraData first, as it is used unchecked here. Without a caps object, the tooth
// itself is the answer, which may be null.
ToothObject* VideoExportParameterSettingFB::ShownObject(ToothID id) const {
  MouthObject* mouth = m_molvraData->GetMouthObject();
  ToothObject* tooth = mouth ? mouth->GetToothObject(id) : nullptr;
  SproutHatObject* caps = m_molvraData->GetSproutHatObject();
  return caps ? caps->ShownInPlaceOf(id, tooth) : tooth;
}

// An upper jaw gives the upper occlusal view, plus right and left when HasSideViews() holds: one
// view or three, never the other jaw's occlusal view.
std::vector<int> VideoExportParameterSettingFB::SubViewsOfJaw(ArchType jaw) const {
  std::vector<int> views{jaw == kUpperArch ? kUpperOcclusalView : kLowerOcclusalView};
  if (HasSideViews()) views.insert(views.end(), {kRightView, kLeftView});
  return views;
}

// An actor is listed only if it went into a renderer, so the lists match what Empty has to take
// out. One actor may be in several sub-views, listed once for each.
void VideoExportParameterSettingFB::AddToSubView(int subView, vtkActor* actor, bool attachment) {
  vtkRenderer* renderer = SubViewRenderer(subView);
  if (!renderer || !actor) return;
  renderer->AddActor(actor);
  (attachment ? GetSubViewAttachments(subView) : GetSubViewActors(subView))->AddItem(actor);
}

// The list is cleared after the walk, not during it, because removing items would disturb the
// traversal. With no renderer the list is still emptied.
void VideoExportParameterSettingFB::Empty(vtkActorCollection* actors, vtkRenderer* renderer) {
  actors->InitTraversal();
  while (vtkActor* actor = actors->GetNextActor())
    if (renderer) renderer->RemoveActor(actor);
  actors->RemoveAllItems();
}

void VideoExportParameterSettingFB::OnFBOpen() {
  if (m_viewOption < 1 || m_viewOption > 6) {
    Render();
    return;
  }
  if (m_functionBlockManager && m_molvraData)
    m_functionBlockManager->OnArchVisible(static_cast<ArchType>(m_molvraData->GetExistArch()));
  if (auto* view = BlockOf<ViewpointControlFB>(m_functionBlockManager, FB_VIEWPOINT_CONTROL)) {
    switch (m_viewOption) {
      case 1:
        view->Displayleft45Viewpoint();
        break;
      case 3:
        view->DisplayLeftViewpoint();
        break;
      case 4:
        view->DisplayRightViewpoint();
        break;
      // Options 2, 5 and 6 end here, with the front view in the main port.
      default:
        view->DisplayFrontViewpoint();
        break;
    }
  }
  // The window is split before the sub-views are filled. OnFBClose passes the same number, 2 for
  // option 5 and 5 for option 6, when it ends the split, so the two calls must change together.
  if (m_renderWindowManager && (m_viewOption == 5 || m_viewOption == 6))
    m_renderWindowManager->SetWindowFourViewPortForVedioExport(true, m_viewOption == 5 ? 2 : 5);
  ShowInfoToMainPort();
  if (m_viewOption == 5 || m_viewOption == 6) ShowInfoToSubPort();
  Render();
}

// Each flag is applied both ways, on and off, so overlays left from earlier use are switched off
// as well. Occlusal contacts are the exception.
void VideoExportParameterSettingFB::ShowInfoToMainPort() {
  if (auto* attachments = BlockOf<AttachmentFB>(m_functionBlockManager, FB_ATTACHMENT))
    attachments->SetAttachmentVisible(m_isShowAttachment);
  if (auto* ipr = BlockOf<SetIprFB>(m_functionBlockManager, FB_SET_IPR)) ipr->SetIprVisibleButtonFlag(m_isShowIpr);
  if (auto* compare = BlockOf<StateCompareFB>(m_functionBlockManager, FB_STATE_COMPARE)) {
    compare->SetState(StateCompareFB::InitialState);
    if (m_isShowStateCompare)
      m_functionBlockManager->OpenFunctionBlcok(FB_STATE_COMPARE);
    else
      m_functionBlockManager->CloseFunctionBlock(FB_STATE_COMPARE);
  }
  if (auto* numbers = BlockOf<ToothNumberFB>(m_functionBlockManager, FB_TOOTH_NUMBER))
    numbers->SetTeethNumberActorVisible(m_isShowToothNumber);
  // Occlusal contacts show only beside the occlusal views; the single-view
  // options leave the block as the user had it.
  if (m_functionBlockManager && m_functionBlockManager->GetFunctionBlock(FB_OCCLUSAL_INTERFERENCE)) {
    if (!m_isShowOcclusalInterference)
      m_functionBlockManager->CloseFunctionBlock(FB_OCCLUSAL_INTERFERENCE);
    else if (m_viewOption == 5 || m_viewOption == 6)
      m_functionBlockManager->OpenFunctionBlcok(FB_OCCLUSAL_INTERFERENCE);
  }
}

// ShowSubWindowTeeth empties the lists that the compare arch, the numbers and the IPR lines also
// go into, so it has to run before them; run last, it would wipe them.
void VideoExportParameterSettingFB::ShowInfoToSubPort() {
  InitalSubWindowTeeth();
  ShowSubWindowTeeth();
  if (m_isShowStateCompare) AddStateCompareTeethToSubPort();
  if (m_isShowToothNumber) AddTeethNumberToSubPort();
  if (m_isShowIpr) AddIprToSubPort();
  if (m_isShowAttachment) AddAttachmentToSubPort();
  Render();
}

// Rebuilt on each fill and keyed by the tooth's id, while the actor is that of whatever
// ShownObject gives in its place.
void VideoExportParameterSettingFB::InitalSubWindowTeeth() {
  m_subWindowTeeth.clear();
  if (!m_molvraData) return;
  for (ToothID id = 1; id <= 32; ++id) {
    ToothObject* shown = ShownObject(id);
    if (!shown || !shown->GetSubWinToothActor()) continue;
    m_subWindowTeeth[id] = shown->GetSubWinToothActor();
    if (shown->GetHasSproutHat()) m_subWindowTeeth[id]->GetProperty()->SetOpacity(0.5);
  }
}

void VideoExportParameterSettingFB::ShowSubWindowTeeth() {
  // Old actors go first, or a second call would list each one twice and keep teeth in view that
  // have since been pulled out.
  for (int view : {kUpperOcclusalView, kLowerOcclusalView, kRightView, kLeftView})
    Empty(GetSubViewActors(view), SubViewRenderer(view));
  if (!m_molvraData) return;
  for (const auto& [id, actor] : m_subWindowTeeth) {
    ToothObject* shown = ShownObject(id);
    if (!shown || shown->GetIsPullOut() || shown->GetIsValid()) continue;
    // Opacity is set both ways, since the actor may still be half transparent from an earlier
    // fill.
    actor->GetProperty()->SetOpacity(shown->GetHasSproutHat() ? 0.5 : 1.0);
    actor->VisibilityOn();
    for (int view : SubViewsOfJaw(GetArchTypeOfTooth(id))) AddToSubView(view, actor, false);
  }
  // A jaw the case lacks still has its (empty) gum object: no gum of it is shown.
  vtkSmartPointer<vtkActor> upperGum = GetArchExist(kUpperArch) ? m_molvraData->GetGingivaActor(kUpperArch) : nullptr;
  vtkSmartPointer<vtkActor> lowerGum = GetArchExist(kLowerArch) ? m_molvraData->GetGingivaActor(kLowerArch) : nullptr;
  // A null gum is ignored by AddToSubView, so the view of a missing jaw still gets its direction.
  AddToSubView(kUpperOcclusalView, upperGum, false);
  SetSubWindowView(kUpperOcclusalView, 1);
  AddToSubView(kLowerOcclusalView, lowerGum, false);
  SetSubWindowView(kLowerOcclusalView, 2);
  if (HasSideViews()) {
    for (int view : {kRightView, kLeftView}) {
      AddToSubView(view, upperGum, false);
      AddToSubView(view, lowerGum, false);
    }
    SetSubWindowView(kRightView, 4);
    SetSubWindowView(kLeftView, 3);
  }
  Render();
}

// The view type is ignored: the direction comes from `subView` and the mouth's own axes, so the
// views follow the mouth's orientation. Lacking a renderer, mouth, viewpoint block or transform,
// it just redraws.
void VideoExportParameterSettingFB::SetSubWindowView(int subView, int /*viewType*/) {
  vtkRenderer* renderer = SubViewRenderer(subView);
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  auto* control = BlockOf<ViewpointControlFB>(m_functionBlockManager, FB_VIEWPOINT_CONTROL);
  if (renderer && mouth && control && mouth->GetMouthTransform()) {
    CVector3d x, y, z;
    mouth->GetMouthTransform()->GetLocalXAxis(x);
    mouth->GetMouthTransform()->GetLocalYAxis(y);
    mouth->GetMouthTransform()->GetLocalZAxis(z);
    CVector3d direction, up;
    switch (subView) {
      // With the mouth axes equal to the world axes, the upper occlusal view gets direction (0, 0,
      // -1) and up (0, 1, 0); the lower one has both signs turned.
      case kUpperOcclusalView:
        direction = -z;
        up = y;
        break;
      case kLowerOcclusalView:
        direction = z;
        up = -y;
        break;
      case kRightView:
        direction = x;
        up = -z;
        break;
      default:
        direction = -x;
        up = -z;
        break;
    }
    double d[3] = {direction[0], direction[1], direction[2]};
    double u[3] = {up[0], up[1], up[2]};
    control->SetViewDirection(d, u, true, renderer);
  }
  Render();
}

void VideoExportParameterSettingFB::AddStateCompareTeethToSubPort() {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth) return;
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    ArchObject* arch = mouth->GetArchObject(jaw);
    if (!arch || !arch->GetSecondArchActor()) continue;
    // The second arch actor goes in the plain actor list, so the next ShowSubWindowTeeth or the
    // closing takes it out with the teeth.
    for (int view : SubViewsOfJaw(jaw)) AddToSubView(view, arch->GetSecondArchActor(), false);
  }
  Render();
}

void VideoExportParameterSettingFB::AddTeethNumberToSubPort() {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!m_isShowToothNumber || !mouth) return;
  for (ToothID id = 1; id <= 32; ++id) {
    // Numbers come from the tooth itself, not from ShownObject, so a tooth shown as something else
    // keeps its own number.
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth || tooth->GetIsPullOut() || !tooth->GetToothNumberActor()) continue;
    for (int view : SubViewsOfJaw(GetArchTypeOfTooth(id))) AddToSubView(view, tooth->GetToothNumberActor(), false);
  }
  Render();
}

// Each label has a line, kept in the actor lists, and five 2D parts per view, which go straight
// into the renderer. RemoveIprObjectsFromSubPort is what takes the 2D parts out.
void VideoExportParameterSettingFB::AddIprToSubPort() {
  auto* ipr = BlockOf<SetIprFB>(m_functionBlockManager, FB_SET_IPR);
  if (!ipr) return;
  for (const auto& [tooth, label] : ipr->GetIprObjects()) {
    if (!label || !label->IsLabelVisible()) continue;
    for (int view : SubViewsOfJaw(GetArchTypeOfTooth(tooth))) {
      vtkRenderer* renderer = SubViewRenderer(view);
      if (!renderer) continue;
      label->AddToSubPort(view, renderer);
      AddToSubView(view, label->GetLineActor(), false);
      for (vtkActor2D* part : {label->GetSubPortImageActor1(view).Get(), label->GetSubPortPointActor(view).Get(),
                               label->GetSubPortImageActor2(view).Get(), label->GetSubPortImageActor3(view).Get(),
                               static_cast<vtkActor2D*>(label->GetSubPortTextActor(view).Get())})
        if (part) renderer->AddActor2D(part);
    }
  }
  Render();
}

// Takes the same labels and views as AddIprToSubPort but adds nothing and does not redraw.
void VideoExportParameterSettingFB::UpdateIprValuePosition() {
  auto* ipr = BlockOf<SetIprFB>(m_functionBlockManager, FB_SET_IPR);
  if (!ipr) return;
  for (const auto& [tooth, label] : ipr->GetIprObjects()) {
    if (!label || !label->IsLabelVisible()) continue;
    for (int view : SubViewsOfJaw(GetArchTypeOfTooth(tooth))) label->UpdateSubPortPosition(view, SubViewRenderer(view));
  }
}

// The line actors are not touched here; they are in the actor lists, which OnFBClose empties just
// before this call.
void VideoExportParameterSettingFB::RemoveIprObjectsFromSubPort() {
  auto* ipr = BlockOf<SetIprFB>(m_functionBlockManager, FB_SET_IPR);
  if (!ipr) return;
  for (const auto& [tooth, label] : ipr->GetIprObjects()) {
    if (!label) continue;
    // Every kind it may have gone to: a label hidden since would stay behind.
    for (int view : {kUpperOcclusalView, kLowerOcclusalView, kRightView, kLeftView}) {
      vtkRenderer* renderer = SubViewRenderer(view);
      if (!renderer) continue;
      for (vtkActor2D* part : {label->GetSubPortImageActor1(view).Get(), label->GetSubPortPointActor(view).Get(),
                               label->GetSubPortImageActor2(view).Get(), label->GetSubPortImageActor3(view).Get(),
                               static_cast<vtkActor2D*>(label->GetSubPortTextActor(view).Get())})
        if (part) renderer->RemoveActor2D(part);
    }
  }
}

// Old attachments go first, so a call after the attachments changed neither keeps a stale one nor
// lists one twice.
void VideoExportParameterSettingFB::AddAttachmentToSubPort() {
  RemoveAttchmentObjectsFromSubPort();
  auto* attachments = BlockOf<AttachmentFB>(m_functionBlockManager, FB_ATTACHMENT);
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!attachments || !mouth) return;
  for (ToothID id = 1; id <= 32; ++id) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth || tooth->GetIsPullOut()) continue;
    for (AttachmentObject* attachment : attachments->GetAttachmentModelFromToothID(id)) {
      if (!attachment || !attachment->GetActor()) continue;
      for (int view : SubViewsOfJaw(GetArchTypeOfTooth(id))) AddToSubView(view, attachment->GetActor(), true);
    }
  }
  Render();
}

void VideoExportParameterSettingFB::RemoveAttchmentObjectsFromSubPort() {
  for (int view : {kUpperOcclusalView, kLowerOcclusalView, kRightView, kLeftView})
    Empty(GetSubViewAttachments(view), SubViewRenderer(view));
}

// m_viewOption must still be the one OnFBOpen used: changed to 1 in between, the sub-views would
// stay filled and the window split.
void VideoExportParameterSettingFB::OnFBClose() {
  if (m_viewOption == 5 || m_viewOption == 6) {
    for (int view : {kUpperOcclusalView, kLowerOcclusalView, kRightView, kLeftView})
      Empty(GetSubViewActors(view), SubViewRenderer(view));
    RemoveIprObjectsFromSubPort();
    RemoveAttchmentObjectsFromSubPort();
    if (m_renderWindowManager)
      m_renderWindowManager->SetWindowFourViewPortForVedioExport(false, m_viewOption == 5 ? 2 : 5);
  }
  if (m_isShowToothNumber)
    if (auto* numbers = BlockOf<ToothNumberFB>(m_functionBlockManager, FB_TOOTH_NUMBER))
      numbers->SetTeethNumberActorVisible(false);
  // Overlays that the export may have hidden come back if the plan has them; for IPR, either jaw
  // is enough.
  if (auto* plan = BlockOf<TreatmentPlanFB>(m_functionBlockManager, FB_TREATMENT_PLAN)) {
    if (plan->IsTreatmentPlanExistAttach())
      if (auto* attachments = BlockOf<AttachmentFB>(m_functionBlockManager, FB_ATTACHMENT))
        attachments->SetAttachmentVisible(true);
    if (plan->IsTreatmentPlanExistIpr(kUpperArch) || plan->IsTreatmentPlanExistIpr(kLowerArch))
      if (auto* ipr = BlockOf<SetIprFB>(m_functionBlockManager, FB_SET_IPR)) {
        ipr->SetIprVisibleButtonFlag(true);
        ipr->UpdateAllObjects();
      }
  }
  // Cleared only now, because the tooth number test above still reads its flag. m_viewOption is
  // kept.
  m_isShowAttachment = false;
  m_isShowIpr = false;
  m_isShowToothNumber = false;
  m_isShowStateCompare = false;
  m_isShowOcclusalInterference = false;
  Render();
}
