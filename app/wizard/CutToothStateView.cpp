/*
 * Takes one jaw through the cutting line step, with the other jaw's viewpoint button switched off.
 * The split block stays open on leaving, so the confirmation step that follows can go on with it.
 */
#include "wizard/CutToothStateView.h"

#include "WorkbenchMessageBox.h"
#include "wizard/SegmentationStep.h"

CutToothStateView::CutToothStateView(StateViewSwitcher* views, FunctionBlockManager* manager, int id, bool isUpper)
    : JawStateView(views, manager, id, isUpper, 2, 1) {}

QString CutToothStateView::GetTipText() {
  return WorkbenchText("Check and adjust the margins \n untill satisfied, then click cut tooth.",
                       "请检查牙齿边界线，可以调整切割线，满意后确认并完成切割牙齿步骤。");
}
QString CutToothStateView::GetNextStepText() { return WorkbenchText("cut tooth", "切割牙齿"); }

bool CutToothStateView::OnEnter() {
  // All buttons are enabled first, so the one switched off for the other jaw earlier does not stay
  // off.
  emit SetAllViewpointButtonEnabel(true);
  if (m_isUpper)
    emit SetViewpointLowerButtonEnabel(false);
  else
    emit SetViewpointUpperButtonEnabel(false);
  if (!IsOpen(FB_SPLIT_TEETH)) Open(FB_SPLIT_TEETH);
  SetStep(m_isUpper ? 5 : 11);
  const bool forward = IsForward();
  if (StepSegmentation(m_manager, m_isUpper, forward)) return true;
  // Undoes the step set above: a refused lower entry returns from 11 to 10 going forward, to 12
  // going back.
  SetStep(m_isUpper ? (forward ? 4 : 6) : (forward ? 10 : 12));
  return false;
}

void CutToothStateView::OnShow() { emit ShowCutToothWidget(true, m_isUpper); }
void CutToothStateView::OnHide() { emit ShowCutToothWidget(false, m_isUpper); }
