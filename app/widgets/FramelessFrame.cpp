/*
 * Stacks a title bar over a content widget in a layout installed on the given window, and can
 * round the window's corners.
 */
#include "widgets/FramelessFrame.h"

#include <QVBoxLayout>
#include <QWidget>

#include "widgets/RoundedMask.h"

FramelessFrame::FramelessFrame(QWidget* window) : window_(window) {
  layout_ = new QVBoxLayout(window);
  window->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
}

void FramelessFrame::SetTitleBar(QWidget* titleBar) {
  if (!titleBar) return;
  titleBar_ = titleBar;
  layout_->insertWidget(0, titleBar);
}

void FramelessFrame::SetContentWidget(QWidget* content) {
  if (!content) return;
  contentWidget_ = content;
  layout_->insertWidget(1, content);
}

void FramelessFrame::SetRoundedMask(int radius) {
  // Cut for the window's present size, so a later resize needs a new call.
  window_->setMask(MakeRoundedMask(window_->size(), radius));
}
