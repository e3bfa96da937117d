#include "wizard/CutToothStateView.h"

#include "BlockCall.h"
#include "WorkbenchMessageBox.h"
#include "prepare/SplitTeethFB.h"

CutToothStateView::CutToothStateView(StateViewManager* views, FunctionBlockManager* manager, int id, bool isUpper)
    : AbstractStateView(views, manager), m_isUpper(isUpper) {
  m_id = id;
}

void CutToothStateView::OnNextStep() { SwitchTo(m_id + 1); }
void CutToothStateView::OnPrevStep() { SwitchTo(m_id - 1); }

QString CutToothStateView::GetTipText() {
  return WorkbenchText("Check and adjust the margins \n untill satisfied, then click cut tooth.",
                       "请检查牙齿边界线，可以调整切割线，满意后确认并完成切割牙齿步骤。");
}
QString CutToothStateView::GetPrevStepText() { return WorkbenchText("previous", "返回上一步"); }
QString CutToothStateView::GetNextStepText() { return WorkbenchText("cut tooth", "切割牙齿"); }

bool CutToothStateView::OnEnter() {
  emit SetAllViewpointButtonEnabel(true);
  if (m_isUpper)
    emit SetViewpointLowerButtonEnabel(false);
  else
    emit SetViewpointUpperButtonEnabel(false);
  if (!IsOpen(FB_SPLIT_TEETH)) Open(FB_SPLIT_TEETH);
  SetStep(m_isUpper ? 5 : 11);
  const bool forward = IsForward();
  const bool upper = m_isUpper;
  bool entered = false;
  WithBlock<SplitTeethFB>(m_manager, FB_SPLIT_TEETH, [&](SplitTeethFB& b) {
    if (upper)
      b.SetSplitUpper();
    else
      b.SetSplitLower();
    entered = forward ? b.OnGoForward() : b.OnGoBack();
  });
  if (entered) return true;
  SetStep(m_isUpper ? (forward ? 4 : 6) : (forward ? 10 : 12));
  return false;
}

void CutToothStateView::OnShow() { emit ShowCutToothWidget(true, m_isUpper); }
void CutToothStateView::OnHide() { emit ShowCutToothWidget(false, m_isUpper); }
