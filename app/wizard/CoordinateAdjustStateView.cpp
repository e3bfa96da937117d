/*
 * Runs the first wizard step around the orientation block, which is opened on entry and closed on
 * leaving. Neither is refused. The panels follow in OnShow, after the block is open, and depend on
 * the user's separation right.
 */
#include "wizard/CoordinateAdjustStateView.h"

#include "BlockCall.h"
#include "WorkbenchMessageBox.h"
#include "prepare/OrientationFB.h"
#include "wizard/SeparationRight.h"

CoordinateAdjustStateView::CoordinateAdjustStateView(StateViewSwitcher* views, FunctionBlockManager* manager)
    : AbstractStateView(views, manager, 1, {2, 0, 0, 0}) {}

void CoordinateAdjustStateView::OnNextStep() { SwitchTo(2); }

// No step comes before this one, so the back button serves the fitting instead; the base version
// would ask for view 0.
void CoordinateAdjustStateView::OnPrevStep() {
  WithBlock<OrientationFB>(m_manager, FB_ORIENTATION, [](OrientationFB& b) { b.ManualSetOrientation(); });
}

QString CoordinateAdjustStateView::GetTipText() {
  return WorkbenchText("Manually adjust with tools if deviation \n remains after auto fitting.",
                       "如一键拟合后仍有偏差，使用调整工具调整。");
}
QString CoordinateAdjustStateView::GetPrevStepText() { return WorkbenchText("auto fitting", "一键拟合"); }
QString CoordinateAdjustStateView::GetNextStepText() {
  return WorkbenchText("confirm coordinate", "确认坐标轴，下一步");
}

// The step stays as opening the case set it.
bool CoordinateAdjustStateView::OnEnter() {
  Open(FB_ORIENTATION);
  emit SetAllViewpointButtonEnabel(true);
  return true;
}

bool CoordinateAdjustStateView::OnLeave() {
  Close(FB_ORIENTATION);
  return true;
}

void CoordinateAdjustStateView::OnShow() {
  // Without the right both signals still go out, with false, so panels left from an earlier state
  // are hidden too.
  const bool granted = HasSeparationRight();
  emit ShowNavigateWidget(granted);
  emit ShowCoordinateAjustWidget(granted);
}

// The bar stays shown.
void CoordinateAdjustStateView::OnHide() { emit ShowCoordinateAjustWidget(false); }
