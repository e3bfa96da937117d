/*
 * Joins a title bar with two jaw tabs to the movement table below it. A tab click and an outside
 * request both end in ShowUpperMovementTable, which records the request, checks the tab and loads
 * the table. Step updates go to the title bar alone.
 */
#include "design/MovementAmountFramelessWidget.h"

#include <QAction>
#include <QtGlobal>

#include "ActionManager.h"
#include "design/MovementAmountTitleBar.h"
#include "design/MovementAmountWidget.h"

namespace {
constexpr int kMovementTableAction = 18;
}

MovementAmountFramelessWidget::MovementAmountFramelessWidget(QWidget* parent) : FramelessWidget(parent) {
  m_titleBar = new MovementAmountTitleBar(0, this);
  m_content = new MovementAmountWidget(this);
  SetTitleBar(m_titleBar);
  SetContentWidget(m_content);
  resize(1260, 300);
  SetRoundedMask(8);
  connect(m_titleBar, &MovementAmountTitleBar::ShowUpperMovementTable, this,
          &MovementAmountFramelessWidget::ShowUpperMovementTable);
  connect(m_titleBar, &MovementAmountTitleBar::ClickCloseButton, this, [] {
    // Unchecks the table's action so that it does not stay checked after the window is closed.
    if (QAction* action = ActionManager::GetInstance()->GetAction(kMovementTableAction)) action->setChecked(false);
  });
}

void MovementAmountFramelessWidget::SelectUpperArch(bool isUpper) { m_titleBar->SelectArch(isUpper); }

void MovementAmountFramelessWidget::ShowUpperMovementTable(bool isUpper, int toothId) {
  qInfo("MovementAmountFramelessWidget::ShowUpperMovementTable %s jaw, tooth %d", isUpper ? "upper" : "lower", toothId);
  m_showsUpper = isUpper;
  m_toothId = toothId;
  ++m_tablesShown;
  // setChecked emits no clicked signal, so this does not start another request.
  m_titleBar->SelectArch(isUpper);
  m_content->ShowMovementTable(isUpper, toothId);
}

void MovementAmountFramelessWidget::onToothStepUpdate(ArchType archType, int currentStep) {
  // kBothArch selects the upper tab. The table itself is not reloaded here.
  m_titleBar->SelectArch(archType == kUpperArch || archType == kBothArch);
  m_titleBar->SetCurrentStep(currentStep);
}

void MovementAmountFramelessWidget::onTotalStepInit(int upperTotalStep, int lowerTotalStep) {
  m_titleBar->SetTotalSteps(upperTotalStep, lowerTotalStep);
}
