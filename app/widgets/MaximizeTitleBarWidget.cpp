#include "widgets/MaximizeTitleBarWidget.h"

#include <QPushButton>

#include "widgets/ResizeableTitleBarWidget.h"

MaximizeTitleBarWidget::MaximizeTitleBarWidget(QWidget* window)
    : QWidget(window), minButton_(new QPushButton(this)), maxButton_(new QPushButton(this)),
      closeButton_(new QPushButton(this)), window_(window) {
  minButton_->setObjectName("BtnMin");
  maxButton_->setObjectName("BtnMax");
  closeButton_->setObjectName("BtnClose");
  connect(closeButton_, &QPushButton::clicked, this, [this] {
    emit closeMainwindowEvent();
    if (window_) window_->close();
  });
  connect(minButton_, &QPushButton::clicked, this, [this] {
    if (window_) window_->showMinimized();
  });
  connect(maxButton_, &QPushButton::clicked, this, [this] {
    if (!window_) return;
    window_->isMaximized() ? window_->showNormal() : window_->showMaximized();
  });
}

void MaximizeTitleBarWidget::ShowRestoreBtn(bool show) {
  maxButton_->setStyleSheet(
      MainTitleBarButtonStyle("BtnMax", show ? "mainWindowTitleBarBtnRestore" : "mainWindowTitleBarBtnMax"));
}

void MaximizeTitleBarWidget::SetCloseButtonStyle() {
  closeButton_->setStyleSheet(MainTitleBarButtonStyle("BtnClose", "mainWindowTitleBarBtnClose"));
}

void MaximizeTitleBarWidget::SetMinButtonStyle() {
  minButton_->setStyleSheet(MainTitleBarButtonStyle("BtnMin", "btnMinBtn"));
}
