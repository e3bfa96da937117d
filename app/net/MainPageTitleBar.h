#pragma once

#include "widgets/TitleBarWidget.h"

class QPushButton;

// Title bar of the login and home windows: a stretch, then minimise and
// close for the window it belongs to.
class MainPageTitleBar : public TitleBarWidget {
 public:
  explicit MainPageTitleBar(QWidget* window);

 private:
  QPushButton* m_btnMin;
  QPushButton* m_btnClose;
};
