/*
 * Passes the two-sided switch's check state on to the state-comparison block, which the
 * constructor looks up once.
 */
#include "design/OverlayWidget.h"

#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "plan/StateCompareFB.h"

OverlayWidget::OverlayWidget(QWidget* parent, FunctionBlockManager* blocks) : MolvraDoubleSideWidget(true, parent) {
  FunctionBlockManager* manager = blocks ? blocks : FunctionBlockManager::GetInstance();
  // The cast gives null when the manager returns no block of this type; the switch then still
  // shows but changes nothing.
  m_stateCompare = dynamic_cast<StateCompareFB*>(manager->GetFunctionBlock(FB_STATE_COMPARE));
  SetTexts(WorkbenchText("original status", "原始态"), WorkbenchText("ideal status", "理想态"));
}

void OverlayWidget::OnStateChanged(int state) {
  if (!m_stateCompare) return;
  if (state == Qt::Checked)
    m_stateCompare->SetState(2);
  else if (state == Qt::Unchecked)
    m_stateCompare->SetState(1);
}
