/*
 * Lays out a text label on the left and a close button on the right, pushed apart by a stretch. A
 * click on the button emits triggerOnClosed() before it closes the window, so directly connected
 * slots run while the window is still open.
 */
#include "widgets/PopupTitleBarWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

PopupTitleBarWidget::PopupTitleBarWidget(QWidget* window) : TitleBarWidget(window) {
  // Without this attribute Qt does not paint a style-sheet background for a QWidget subclass that
  // has no paint code of its own.
  setAttribute(Qt::WA_StyledBackground);
  setObjectName("PopupTitleBarWidget");
  // The height follows from the contents: a 34-pixel button with 12-pixel margins above and below
  // gives 58.
  setStyleSheet("QWidget#PopupTitleBarWidget{background:#F4F4F4;height:58px;max-height:58px;}");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(20, 12, 10, 12);
  layout->setSpacing(24);
  title_ = new QLabel(this);
  title_->setObjectName("titleContent");
  title_->setStyleSheet("QLabel#titleContent{font-size:16px;font-weight:400;line-height:22px;color:#000000;}");
  auto* closeButton = new QPushButton(this);
  closeButton->setObjectName("btnClose");
  closeButton->setStyleSheet(
      "QPushButton#btnClose{min-width:34px;max-width:34px;min-height:34px;max-height:34px;border:none;"
      "image:url(:/images/ico_popup_close.svg);}");
  layout->addWidget(title_);
  layout->addStretch(1);
  layout->addWidget(closeButton);
  connect(closeButton, &QPushButton::clicked, this, [this] {
    emit triggerOnClosed();
    if (window_) window_->close();
  });
  adjustSize();
}

void PopupTitleBarWidget::SetTitle(const QString& title) { title_->setText(title); }
