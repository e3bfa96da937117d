/*
 * Runs the numbering step for one jaw. OnEnter opens the split block and starts seed picking,
 * OnLeave decides whether the step may end and closes the block, and OnShow and OnHide only send
 * signals for the panels. Both jaws share this code, with m_isUpper choosing between them.
 */
#include "wizard/MarkFDIStateView.h"

#include "BlockCall.h"
#include "WorkbenchMessageBox.h"
#include "prepare/SplitTeethFB.h"

MarkFDIStateView::MarkFDIStateView(StateViewSwitcher* views, FunctionBlockManager* manager, int id, bool isUpper)
    : JawStateView(views, manager, id, isUpper, 0, 0) {}

// Gives back the viewpoint button that OnEnter switched off. The lower jaw returns to view 7 if
// HasArch reports an upper arch, otherwise to view 2 like the upper jaw.
void MarkFDIStateView::OnPrevStep() {
  emit SetAllViewpointButtonEnabel(true);
  if (m_isUpper)
    SwitchTo(2);
  else
    SwitchTo(HasArch(FB_SPLIT_TEETH, kUpperArch) ? 7 : 2);
}

QString MarkFDIStateView::GetTipText() {
  return WorkbenchText("Adjust tooth position, mark the immovables\n and select corresponding reason.",
                       "调整牙位与标记不可移动牙位以及原因。");
}
QString MarkFDIStateView::GetNextStepText() {
  return m_isUpper ? WorkbenchText("confirm", "确认上颌标记牙位") : WorkbenchText("confirm", "确认下颌标记牙位");
}

// Enabling all viewpoint buttons before switching off the opposite jaw's makes the result
// independent of the step before.
bool MarkFDIStateView::OnEnter() {
  emit SetAllViewpointButtonEnabel(true);
  if (m_isUpper)
    emit SetViewpointLowerButtonEnabel(false);
  else
    emit SetViewpointUpperButtonEnabel(false);
  Open(FB_SPLIT_TEETH);
  SetStep(m_isUpper ? 3 : 9);
  // Checked again after SetStep, because picking for the lower jaw needs the block open.
  if (!m_isUpper && !IsOpen(FB_SPLIT_TEETH)) Open(FB_SPLIT_TEETH);
  const bool forward = IsForward();
  const bool upper = m_isUpper;
  // The jaw is selected before picking starts, so the seeds go to the right arch.
  WithBlock<SplitTeethFB>(m_manager, FB_SPLIT_TEETH, [forward, upper](SplitTeethFB& b) {
    if (upper)
      b.SetSplitUpper();
    else
      b.SetSplitLower();
    b.OnPickSeedPoint(forward);
  });
  return true;
}

// Only the upper jaw's picking must be finished; the lower jaw's unfinished
// picking is refused by the segmentation step instead.
bool MarkFDIStateView::OnLeave() {
  Close(FB_SET_TEETH_ID_AND_TYPE);
  // Stays true for the lower jaw, whose picking is not asked about here.
  bool finished = true;
  if (m_isUpper)
    WithBlock<SplitTeethFB>(m_manager, FB_SPLIT_TEETH,
                            [&finished](SplitTeethFB& b) { finished = b.GetIsFinishPickSeedPoint(); });
  if (!finished) return false;
  if (IsOpen(FB_SPLIT_TEETH)) Close(FB_SPLIT_TEETH);
  return true;
}

void MarkFDIStateView::OnShow() { emit ShowAutoMarkFDIWidget(true, m_isUpper); }

// Either panel may be the one on screen, so both are told to hide.
void MarkFDIStateView::OnHide() {
  emit ShowAutoMarkFDIWidget(false, m_isUpper);
  emit ShowManualMarkFDIWidget(false, m_isUpper);
}
