/*
 * Wraps the tooth extraction chart in a frameless window with its own title bar, and passes tooth
 * states on to the chart.
 */
#include "design/ExtractFramelessWidget.h"

#include <QAction>

#include "ActionManager.h"
#include "WorkbenchMessageBox.h"
#include "design/ExtractToothWidget.h"
#include "widgets/SubTitleBarWidget.h"

ExtractFramelessWidget::ExtractFramelessWidget(QWidget* parent)
    : FramelessWidget(parent),
      m_chart(new ExtractToothWidget),
      m_titleBar(new SubTitleBarWidget(WorkbenchText("extract tooth", "拔牙"), 1, this)) {
  SetTitleBar(m_titleBar);
  SetContentWidget(m_chart);
  resize(812, 180);
  SetRoundedMask(8);
  connect(m_titleBar, &SubTitleBarWidget::ClickCloseButton, this, [] {
    // The close button unchecks action 12, the one behind the palette's extract tool, and does not
    // close the window itself. The action is looked up at each click and may be null.
    if (QAction* action = ActionManager::GetInstance()->GetAction(12)) action->setChecked(false);
  });
}

void ExtractFramelessWidget::UpdateToothStates(TeethInfoForPullout& states) { m_chart->UpdateToothStates(states); }
