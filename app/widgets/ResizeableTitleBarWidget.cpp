/*
 * Takes its buttons from MakeTitleBarButtons(), which already connects minimise and close, and
 * adds the maximise/restore toggle itself. The constructor sets no images; they come from the
 * three style operations, which forward to the shared style functions.
 */
#include "widgets/ResizeableTitleBarWidget.h"

#include <QPushButton>

#include "widgets/TitleBarButtons.h"

ResizeableTitleBarWidget::ResizeableTitleBarWidget(QWidget* window) : ResizeableTitleBarWidget(window, true) {}

ResizeableTitleBarWidget::ResizeableTitleBarWidget(QWidget* window, bool announceRestore)
    : QWidget(window), window_(window) {
  const TitleBarButtons buttons = MakeTitleBarButtons(this, window, [this] { emit closeMainwindowEvent(); });
  minButton_ = buttons.min;
  maxButton_ = buttons.max;
  closeButton_ = buttons.close;
  // The window state is read at the click, so the toggle stays right when the window was maximised
  // by other means. The images do not change here; that takes a call to ShowRestoreBtn().
  connect(maxButton_, &QPushButton::clicked, this, [this, announceRestore] {
    if (!window_) return;
    if (window_->isMaximized()) {
      window_->showNormal();
      if (announceRestore) emit showNormalWindow();
    } else {
      window_->showMaximized();
    }
  });
}

void ResizeableTitleBarWidget::ShowRestoreBtn(bool show) { StyleMaxButton(maxButton_, show); }
void ResizeableTitleBarWidget::SetCloseButtonStyle() { StyleCloseButton(closeButton_); }
void ResizeableTitleBarWidget::SetMinButtonStyle() { StyleMinButton(minButton_); }
