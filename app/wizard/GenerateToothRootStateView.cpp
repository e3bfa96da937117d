/*
 * Runs the root step of one jaw. Entering restricts the viewpoint buttons, sets the step and opens
 * the root block. Leaving backward only restores the earlier step and closes the block, while
 * leaving forward confirms the roots first. The upper jaw then ends at step 9; the lower jaw goes
 * on to prepare the AI block and the front view.
 */
#include "wizard/GenerateToothRootStateView.h"

#include "BlockCall.h"
#include "WorkbenchMessageBox.h"
#include "ai/AIProcessFB.h"
#include "anatomy/VirtualRootFB.h"
#include "core/FunctionBlockManager.h"
#include "core/ViewpointControlFB.h"

GenerateToothRootStateView::GenerateToothRootStateView(StateViewSwitcher* views, FunctionBlockManager* manager, int id,
                                                       bool isUpper)
    : JawStateView(views, manager, id, isUpper, 0, 2) {}

// After the upper jaw comes the lower jaw's first view, 8, or the finishing view, 13, when the
// case has no lower jaw.
void GenerateToothRootStateView::OnNextStep() {
  if (m_isUpper)
    SwitchTo(HasArch(FB_VIRTUAL_ROOT, kLowerArch) ? 8 : 13);
  else
    SwitchTo(13);
}

QString GenerateToothRootStateView::GetTipText() {
  if (m_isUpper)
    return WorkbenchText("Generate and adjust maxillary FACC,\nconfirm to generate tooth root",
                         "生成并调整上颌FACC，确认后生成牙根");
  return WorkbenchText("Generate and adjust  mandibular FACC, and \n generate the tooth root after confirmation",
                       "生成并调整下颌FACC，确认后生成牙根");
}
QString GenerateToothRootStateView::GetNextStepText() {
  return m_isUpper ? WorkbenchText("finish maxillary", "完成上颌分牙")
                   : WorkbenchText("finish mandibular", "完成下颌分牙");
}

bool GenerateToothRootStateView::OnEnter() {
  if (m_isUpper) {
    emit SetAllViewpointButtonEnabel(true);
    // Sent after the signal for all buttons, so that the lower one ends up disabled.
    emit SetViewpointLowerButtonEnabel(false);
  } else {
    emit SetViewpointUpperButtonEnabel(false);
  }
  SetStep(m_isUpper ? 8 : 14);
  Open(FB_VIRTUAL_ROOT);
  // Needed only when coming back, where the view may still be the front one set further on.
  if (m_isUpper && !IsForward())
    WithBlock<ViewpointControlFB>(m_manager, FB_VIEWPOINT_CONTROL,
                                  [](ViewpointControlFB& b) { b.DisplayUpViewpoint(); });
  return true;
}

bool GenerateToothRootStateView::OnLeave() {
  const ArchType arch = m_isUpper ? kUpperArch : kLowerArch;
  if (!IsForward()) {
    SetStep(m_isUpper ? 7 : 13);
    Close(FB_VIRTUAL_ROOT);
    return true;
  }
  // The roots are confirmed while the block is still open.
  WithBlock<VirtualRootFB>(m_manager, FB_VIRTUAL_ROOT, [arch](VirtualRootFB& b) { b.OnConfirm(arch); });
  Close(FB_VIRTUAL_ROOT);
  if (m_isUpper) {
    SetStep(9);
    return true;
  }
  // Opened before its jaws are asked for below.
  Open(FB_AI_PROCESS);
  SetStep(15);
  if (AbstractFunctionBlock* ai = m_manager->GetFunctionBlock(FB_AI_PROCESS))
    m_manager->OnArchVisible(ai->GetExistArch());
  WithBlock<ViewpointControlFB>(m_manager, FB_VIEWPOINT_CONTROL,
                                [](ViewpointControlFB& b) { b.DisplayFrontViewpoint(); });
  return true;
}

void GenerateToothRootStateView::OnShow() { emit ShowGenerateToothRootWidget(true, m_isUpper); }
void GenerateToothRootStateView::OnHide() { emit ShowGenerateToothRootWidget(false, m_isUpper); }
