#pragma once

#include "widgets/TitleBarWidget.h"

class QPushButton;
class ReturnLoginPageButton;

// Title bar over the reset pages: the back button, a stretch, close.
class ReturnLoginTitleBar : public TitleBarWidget {
  Q_OBJECT

 public:
  explicit ReturnLoginTitleBar(QWidget* window);

 signals:
  void ReturnToLoginPage();

 private:
  ReturnLoginPageButton* m_btnReturn;
  QPushButton* m_btnClose;
};
