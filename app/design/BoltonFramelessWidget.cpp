/*
 * Puts a BoltonWidget under a title bar in a rounded frameless window and forwards refresh
 * requests to it.
 */
#include "design/BoltonFramelessWidget.h"

#include <QAction>

#include "ActionManager.h"
#include "design/BoltonWidget.h"
#include "widgets/SubTitleBarWidget.h"

namespace {
constexpr int kBoltonAction = 19;
}

BoltonFramelessWidget::BoltonFramelessWidget(QWidget* parent) : FramelessWidget(parent) {
  m_titleBar = new SubTitleBarWidget(tr("bolton"), 0, this);
  m_content = new BoltonWidget(this);
  SetTitleBar(m_titleBar);
  SetContentWidget(m_content);
  resize(410, 380);
  SetRoundedMask(8);
  connect(m_titleBar, &SubTitleBarWidget::ClickCloseButton, this, [] {
    // Closing from the title bar also unchecks the window's action, so the action does not stay
    // checked; a missing action is skipped.
    if (QAction* action = ActionManager::GetInstance()->GetAction(kBoltonAction)) action->setChecked(false);
  });
}

void BoltonFramelessWidget::UpdateBoltonInfo() { m_content->UpdateBoltonInfo(); }
