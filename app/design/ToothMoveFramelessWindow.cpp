#include "design/ToothMoveFramelessWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QLayout>

#include "ActionManager.h"
#include "design/ToothMoveTitleBarWidget.h"
#include "design/ToothMoveWindow.h"

namespace {
ToothMoveFramelessWindow* s_instance = nullptr;
}  // namespace

ToothMoveFramelessWindow* ToothMoveFramelessWindow::GetInstance() {
  if (!s_instance) {
    s_instance = new ToothMoveFramelessWindow;
    // Post routines run first thing in the application's destructor, while
    // widgets may still be deleted; a static would go after the application.
    qAddPostRoutine(&ToothMoveFramelessWindow::DeleteInstance);
  }
  return s_instance;
}

void ToothMoveFramelessWindow::DeleteInstance() {
  delete s_instance;
  s_instance = nullptr;
}

ToothMoveFramelessWindow::ToothMoveFramelessWindow() : FramelessWidget(nullptr) {
  m_content = new ToothMoveWindow;
  auto* titleBar = new ToothMoveTitleBarWidget(1, this);
  SetTitleBar(titleBar);
  SetContentWidget(m_content);
  // Never smaller than the rows need with the fonts at hand; the mask
  // follows the size the window gets.
  layout()->activate();
  resize(QSize(160, 372).expandedTo(minimumSizeHint()));
  SetRoundedMask(10);
  connect(titleBar, &TitleBarWidget::ClickCloseButton, this, [] {
    if (QAction* action = ActionManager::GetInstance()->GetAction(31)) action->setChecked(false);
  });
}
