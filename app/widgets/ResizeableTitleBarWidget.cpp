#include "widgets/ResizeableTitleBarWidget.h"

#include <QPushButton>

QString MainTitleBarButtonStyle(const QString& objectName, const QString& image) {
  return QString(
             "QPushButton#%1{min-width:48px;min-height:48px;border:none;image:url(:/images/%2_normal.svg);}"
             "QPushButton#%1:hover{image:url(:/images/%2_hover.svg);}"
             "QPushButton#%1:pressed{image:url(:/images/%2_press.svg);}")
      .arg(objectName, image);
}

ResizeableTitleBarWidget::ResizeableTitleBarWidget(QWidget* window)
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
    if (window_->isMaximized()) {
      window_->showNormal();
      emit showNormalWindow();
    } else {
      window_->showMaximized();
    }
  });
}

void ResizeableTitleBarWidget::ShowRestoreBtn(bool show) {
  maxButton_->setStyleSheet(
      MainTitleBarButtonStyle("BtnMax", show ? "mainWindowTitleBarBtnRestore" : "mainWindowTitleBarBtnMax"));
}

void ResizeableTitleBarWidget::SetCloseButtonStyle() {
  closeButton_->setStyleSheet(MainTitleBarButtonStyle("BtnClose", "mainWindowTitleBarBtnClose"));
}

void ResizeableTitleBarWidget::SetMinButtonStyle() {
  minButton_->setStyleSheet(MainTitleBarButtonStyle("BtnMin", "btnMinBtn"));
}
