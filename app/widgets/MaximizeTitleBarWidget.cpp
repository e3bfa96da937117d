/*
 * Fills the bar with the buttons from MakeTitleBarButtons and keeps pointers to them, so that
 * later calls can restyle them.
 */
#include "widgets/MaximizeTitleBarWidget.h"

#include <QPushButton>

#include "widgets/TitleBarButtons.h"

MaximizeTitleBarWidget::MaximizeTitleBarWidget(QWidget* window) : QWidget(window), window_(window) {
  const TitleBarButtons buttons = MakeTitleBarButtons(this, window, [this] { emit closeMainwindowEvent(); });
  minButton_ = buttons.min;
  maxButton_ = buttons.max;
  closeButton_ = buttons.close;
  connect(maxButton_, &QPushButton::clicked, this, [this] {
    // Tested at each click, so without a window the button does nothing; otherwise it toggles
    // between maximised and normal.
    if (!window_) return;
    window_->isMaximized() ? window_->showNormal() : window_->showMaximized();
  });
}

void MaximizeTitleBarWidget::ShowRestoreBtn(bool show) { StyleMaxButton(maxButton_, show); }
void MaximizeTitleBarWidget::SetCloseButtonStyle() { StyleCloseButton(closeButton_); }
void MaximizeTitleBarWidget::SetMinButtonStyle() { StyleMinButton(minButton_); }
