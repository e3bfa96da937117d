#include "design/AdjustCoordinateSystemFramelessWidget.h"

#include <QAction>
#include <QLayout>

#include "ActionManager.h"
#include "WorkbenchMessageBox.h"
#include "design/AdjustCoordinateSystemWidget.h"
#include "widgets/SubTitleBarWidget.h"

AdjustCoordinateSystemFramelessWidget::AdjustCoordinateSystemFramelessWidget(QWidget* parent)
    : FramelessWidget(parent) {
  m_content = new AdjustCoordinateSystemWidget;
  auto* titleBar = new SubTitleBarWidget(WorkbenchText("adjust coordinate", "调整坐标系"), 1, this);
  SetTitleBar(titleBar);
  SetContentWidget(m_content);
  // Never smaller than the rows need with the fonts at hand; the mask
  // follows the size the window gets.
  layout()->activate();
  resize(QSize(240, 444).expandedTo(minimumSizeHint()));
  SetRoundedMask(8);
  // The tool's handler then closes the block and hides the window.
  connect(titleBar, &TitleBarWidget::ClickCloseButton, this, [] {
    if (QAction* action = ActionManager::GetInstance()->GetAction(17)) action->setChecked(false);
  });
}
