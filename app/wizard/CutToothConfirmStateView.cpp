#include "wizard/CutToothConfirmStateView.h"

#include "BlockCall.h"
#include "WorkbenchMessageBox.h"
#include "prepare/SplitTeethFB.h"

CutToothConfirmStateView::CutToothConfirmStateView(StateViewManager* views, FunctionBlockManager* manager, int id,
                                                   bool isUpper)
    : AbstractStateView(views, manager), m_isUpper(isUpper) {
  m_id = id;
}

void CutToothConfirmStateView::OnNextStep() { SwitchTo(m_id + 1); }
void CutToothConfirmStateView::OnPrevStep() { SwitchTo(m_id - 1); }

QString CutToothConfirmStateView::GetTipText() {
  return WorkbenchText("Check and adjust the margins \n untill satisfied, then click cut tooth.",
                       "请检查牙齿边界线，可以调整切割线，满意后确认并完成切割牙齿步骤。");
}
QString CutToothConfirmStateView::GetPrevStepText() { return WorkbenchText("previous", "返回上一步"); }
QString CutToothConfirmStateView::GetNextStepText() { return WorkbenchText("cut tooth", "切割牙齿"); }

bool CutToothConfirmStateView::OnEnter() {
  SetStep(m_isUpper ? 6 : 12);
  if (!IsOpen(FB_SPLIT_TEETH)) Open(FB_SPLIT_TEETH);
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
  SetStep(m_isUpper ? (forward ? 5 : 7) : (forward ? 11 : 13));
  return false;
}

bool CutToothConfirmStateView::OnLeave() {
  Close(FB_SPLIT_TEETH);
  return true;
}
