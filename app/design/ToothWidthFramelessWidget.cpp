/*
 * Frames a ToothWidthWidget with a title bar, and passes requests for fresh widths on to it.
 */
#include "design/ToothWidthFramelessWidget.h"

#include <QAction>

#include "ActionManager.h"
#include "IniSetting.h"
#include "design/ToothWidthWidget.h"
#include "widgets/SubTitleBarWidget.h"

namespace {
constexpr int kToothWidthAction = 20;
}

ToothWidthFramelessWidget::ToothWidthFramelessWidget(QWidget* parent) : FramelessWidget(parent) {
  const int language = IniSetting::GetLanguage();
  // Settings -1 and 0 both give the Chinese title; other values give the English one.
  const bool english = language != -1 && language != 0;
  m_titleBar = new SubTitleBarWidget(english ? "tooth width" : QString::fromUtf8("牙宽"), 0, this);
  m_content = new ToothWidthWidget(this);
  SetTitleBar(m_titleBar);
  SetContentWidget(m_content);
  resize(250, 586);
  SetRoundedMask(8);
  connect(m_titleBar, &SubTitleBarWidget::ClickCloseButton, this, [] {
    // Closing only unchecks the action, so the menu state and the window follow one switch.
    if (QAction* action = ActionManager::GetInstance()->GetAction(kToothWidthAction)) action->setChecked(false);
  });
}

void ToothWidthFramelessWidget::UpdateToothWidth() { m_content->UpdateToothWidth(); }
