/*
 * Takes one jaw through the confirmation step: it sets the workflow step, makes sure the split
 * block is open and lets StepSegmentation decide whether the entry holds. Leaving closes the
 * block.
 */
#include "wizard/CutToothConfirmStateView.h"

#include "WorkbenchMessageBox.h"
#include "wizard/SegmentationStep.h"

CutToothConfirmStateView::CutToothConfirmStateView(StateViewSwitcher* views, FunctionBlockManager* manager, int id,
                                                   bool isUpper)
    : JawStateView(views, manager, id, isUpper, 0, 1) {}

QString CutToothConfirmStateView::GetTipText() {
  return WorkbenchText("Check and adjust the margins \n untill satisfied, then click cut tooth.",
                       "请检查牙齿边界线，可以调整切割线，满意后确认并完成切割牙齿步骤。");
}
QString CutToothConfirmStateView::GetNextStepText() { return WorkbenchText("cut tooth", "切割牙齿"); }

bool CutToothConfirmStateView::OnEnter() {
  SetStep(m_isUpper ? 6 : 12);
  if (!IsOpen(FB_SPLIT_TEETH)) Open(FB_SPLIT_TEETH);
  const bool forward = IsForward();
  if (StepSegmentation(m_manager, m_isUpper, forward)) return true;
  // Puts back the step of the view the user came from: a refused upper entry returns from 6 to 5
  // going forward, to 7 going back.
  SetStep(m_isUpper ? (forward ? 5 : 7) : (forward ? 11 : 13));
  return false;
}

bool CutToothConfirmStateView::OnLeave() {
  Close(FB_SPLIT_TEETH);
  return true;
}
