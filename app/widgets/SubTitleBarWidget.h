#pragma once

#include "widgets/TitleBarWidget.h"

class QLabel;
class QPushButton;

// Title bar with title, minimise and close buttons. Close emits
// ClickCloseButton() first, then closes the window.
class SubTitleBarWidget : public TitleBarWidget {
  Q_OBJECT

 public:
  SubTitleBarWidget(const QString& title, const TitleBarStyle& style, QWidget* window);

  void SetTitle(const QString& title);
  void SetStyleType(TitleBarStyle style);

 private:
  QLabel* title_;
  QPushButton* minimizeButton_;
  QPushButton* closeButton_;
};
