#pragma once

#include "widgets/FramelessDialog.h"

class LanguageOptionWidget;
class PopupTitleBarWidget;

namespace molvra::platform {
class ProcessLauncher;
}

// Picks the interface language; "save and restart" starts a new instance
// and quits this one (1), the close button gives 0.
class LanguageOptionFramelessWidget : public FramelessDialog {
  Q_OBJECT

 public:
  explicit LanguageOptionFramelessWidget(QWidget* parent = nullptr);

  LanguageOptionWidget* GetOptionWidget() const { return m_form; }
  // Tests start the new instance through their own launcher.
  static void SetLauncher(molvra::platform::ProcessLauncher* launcher);

 public slots:
  void slot_ok_clicked(int languageId);
  void slot_cancel_clicked();

 private:
  PopupTitleBarWidget* m_titleBar;
  LanguageOptionWidget* m_form;
};
