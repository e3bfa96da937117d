#pragma once

#include "widgets/TitleBarWidget.h"

class QLabel;

// Tall light title bar of pop-up pages. Close emits triggerOnClosed() (not
// ClickCloseButton()), then closes the window.
class PopupTitleBarWidget : public TitleBarWidget {
  Q_OBJECT

 public:
  explicit PopupTitleBarWidget(QWidget* window);

  void SetTitle(const QString& title);

 signals:
  void triggerOnClosed();

 private:
  QLabel* title_;
};
