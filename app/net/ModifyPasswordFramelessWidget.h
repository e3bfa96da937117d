#pragma once

#include "widgets/FramelessDialog.h"

class ModifyPasswordWidget;
class PopupTitleBarWidget;

// Changes the signed-in user's password on the server: 1 on success, 0 after
// a failed request or the close button. Passwords never reach a log.
class ModifyPasswordFramelessWidget : public FramelessDialog {
  Q_OBJECT

 public:
  explicit ModifyPasswordFramelessWidget(QWidget* parent = nullptr);

 public slots:
  void slot_ok_clicked(QString password, QString oldPass);
  void slot_cancel_clicked();

 private:
  PopupTitleBarWidget* m_titleBar;
  ModifyPasswordWidget* m_form;
};
