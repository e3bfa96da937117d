/*
 * Closes the segmentation stage and hands the case over to the design stage. OnNextStep and
 * OnPrevStep choose the view to switch to, and OnLeave does the work according to the direction.
 * Going forward, FinishSegmentation saves, closes the root block, moves the step on and opens the
 * design blocks, in that order. Going back only closes the root block.
 */
#include "wizard/FinishSplittingToothStateView.h"

#include <QLoggingCategory>

#include "BlockCall.h"
#include "WorkbenchMessageBox.h"
#include "anatomy/GingivaFB.h"
#include "anatomy/VirtualRootFB.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/ViewpointControlFB.h"
#include "movement/MoveToothFB.h"

namespace {
Q_LOGGING_CATEGORY(lcFinish, "molvra.wizard.finish")
}

FinishSplittingToothStateView::FinishSplittingToothStateView(StateViewSwitcher* views, FunctionBlockManager* manager)
    : AbstractStateView(views, manager, 13, {1, 0, 0, 4}) {}

void FinishSplittingToothStateView::OnNextStep() {
  SwitchTo(14);
  WithBlock<MoveToothFB>(m_manager, FB_MOVE_TOOTH, [](MoveToothFB& b) { b.SetImplantTeethColor(); });
}

// Returns to the root step of the jaw done last: 12 when the root block has a lower jaw, 7 for an
// upper-only case.
void FinishSplittingToothStateView::OnPrevStep() { SwitchTo(HasArch(FB_VIRTUAL_ROOT, kLowerArch) ? 12 : 7); }

QString FinishSplittingToothStateView::GetTipText() {
  return WorkbenchText("Confirm and finish the segmentation \n procedure, then start aligning.",
                       "最后确认并完成分牙所有步骤，进入排牙状态。");
}
QString FinishSplittingToothStateView::GetNextStepText() {
  return WorkbenchText("finish segmentation", "确认完成分牙");
}

bool FinishSplittingToothStateView::OnEnter() {
  emit SetAllViewpointButtonEnabel(true);
  return true;
}

// Never holds the user back: even a failed gum save lets the switch go on.
bool FinishSplittingToothStateView::OnLeave() {
  if (IsForward())
    FinishSegmentation();
  else
    Close(FB_VIRTUAL_ROOT);
  return true;
}

// An upper-only case never leaves the lower root step, which opens the AI
// block; it is opened here so that the design stage has it as a reopened
// case does.
void FinishSplittingToothStateView::FinishSegmentation() {
  if (MolvraData* data = m_manager->GetMolvraData()) m_manager->OnArchVisible(data->GetExistArch());
  WithBlock<ViewpointControlFB>(m_manager, FB_VIEWPOINT_CONTROL,
                                [](ViewpointControlFB& b) { b.DisplayFrontViewpoint(); });
  // The case data is saved while the root block is still open, before the step changes.
  WithBlock<VirtualRootFB>(m_manager, FB_VIRTUAL_ROOT, [](VirtualRootFB& b) { b.SaveCaseData(); });
  Close(FB_VIRTUAL_ROOT);
  SetStep(16);
  m_manager->InitFunctionBlockAfterLoadData();
  for (FunctionBlockType type : {FB_MOVE_TOOTH, FB_GINGIVA, FB_TOOTH_NUMBER, FB_CALCULATION}) Open(type);
  // A case with a lower jaw normally arrives with this block open already, so it is not opened
  // twice.
  if (!IsOpen(FB_AI_PROCESS)) Open(FB_AI_PROCESS);
  // Starts as false, so the warning below also appears when the save never runs.
  bool gumSaved = false;
  WithBlock<GingivaFB>(m_manager, FB_GINGIVA,
                       [&gumSaved](GingivaFB& b) { gumSaved = b.SaveGumToCTMFie(kUpperGumFile, kLowerGumFile); });
  if (!gumSaved)
    qCWarning(lcFinish, "[FinishSplittingToothStateView::OnLeave] the initial gum meshes were not all written");
  WithBlock<VirtualRootFB>(m_manager, FB_VIRTUAL_ROOT, [](VirtualRootFB& b) { b.FinshSplit(); });
}

void FinishSplittingToothStateView::OnShow() { emit ShowFinishSplittingToothWidget(true); }
void FinishSplittingToothStateView::OnHide() { emit ShowFinishSplittingToothWidget(false); }
