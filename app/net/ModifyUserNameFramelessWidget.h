#pragma once

#include "widgets/FramelessDialog.h"

class ModifyUserNameWidget;
class PopupTitleBarWidget;

// Changes the signed-in user's name on the server: 1 on success, 0 after a
// failed request or the close button. Input errors keep it open.
class ModifyUserNameFramelessWidget : public FramelessDialog {
  Q_OBJECT

 public:
  explicit ModifyUserNameFramelessWidget(QWidget* parent = nullptr);

 public slots:
  void slot_ok_clicked(QString userName);
  void slot_cancel_clicked();

 private:
  PopupTitleBarWidget* m_titleBar;
  ModifyUserNameWidget* m_form;
};
