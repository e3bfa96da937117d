/*
 * Frames the target list as a 260 x 398 window with a title bar, and forwards list reloads to the
 * content widget.
 */
#include "design/SaveTargetFramelessWidget.h"

#include <QAction>

#include "ActionManager.h"
#include "WorkbenchMessageBox.h"
#include "design/SaveTargetWidget.h"
#include "widgets/SubTitleBarWidget.h"

SaveTargetFramelessWidget::SaveTargetFramelessWidget(QWidget* parent, FunctionBlockManager* blocks)
    : FramelessWidget(parent),
      m_titleBar(new SubTitleBarWidget(WorkbenchText("save target", "保存目标位"), 1, this)),
      m_content(new SaveTargetWidget(nullptr, blocks)),
      m_actions(ActionManager::GetInstance()) {
  SetTitleBar(m_titleBar);
  SetContentWidget(m_content);
  resize(260, 398);
  SetRoundedMask(8);
  // The handler only unchecks the action and does not hide the window itself, so closing depends
  // on what follows the action's state. A missing action is skipped.
  connect(m_titleBar, &SubTitleBarWidget::ClickCloseButton, this, [this] {
    if (QAction* action = m_actions->GetAction(21)) action->setChecked(false);
  });
}

void SaveTargetFramelessWidget::UpdateTargetList() { m_content->UpdateTargetList(); }
