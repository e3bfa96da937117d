/*
 * Wraps the language form in a frameless dialog and turns its two exits into dialog results.
 * Saving restarts the program and ends with 1; closing from the title bar ends with 0 and starts
 * nothing.
 */
#include "net/LanguageOptionFramelessWidget.h"

#include "ProgramRestart.h"
#include "net/LanguageOptionWidget.h"
#include "widgets/PopupTitleBarWidget.h"

namespace {

molvra::platform::ProcessLauncher*& Launcher() {
  // One pointer shared by all dialogs, null until SetLauncher is called; it is borrowed and not
  // deleted here.
  static molvra::platform::ProcessLauncher* launcher = nullptr;
  return launcher;
}

}  // namespace

LanguageOptionFramelessWidget::LanguageOptionFramelessWidget(QWidget* parent)
    : FramelessDialog(parent), m_titleBar(new PopupTitleBarWidget(this)), m_form(new LanguageOptionWidget(this)) {
  m_titleBar->SetTitle(QString::fromUtf8("选择语言 language"));
  connect(m_titleBar, &PopupTitleBarWidget::triggerOnClosed, this, &LanguageOptionFramelessWidget::slot_cancel_clicked);
  connect(m_form, &LanguageOptionWidget::triggerOnSaved, this, &LanguageOptionFramelessWidget::slot_ok_clicked);
  SetTitleBar(m_titleBar);
  SetContentWidget(m_form);
  resize(480, 349);
  SetRoundedMask(8);
}

void LanguageOptionFramelessWidget::SetLauncher(molvra::platform::ProcessLauncher* launcher) { Launcher() = launcher; }

// The id is not needed, because the form already hands the choice to IniSetting when a radio
// button is clicked.
void LanguageOptionFramelessWidget::slot_ok_clicked(int) {
  // The arguments without the program path, so restarts do not pile it up.
  RestartProgram(Launcher());
  done(1);
}

void LanguageOptionFramelessWidget::slot_cancel_clicked() { done(0); }
