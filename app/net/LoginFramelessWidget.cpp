#include "net/LoginFramelessWidget.h"

#include <QLabel>
#include <QStackedWidget>

#include "widgets/SubTitleBarWidget.h"

LoginFramelessWidget::LoginFramelessWidget(QWidget* parent)
    : FramelessWidget(parent), titleStack_(new QStackedWidget), contentStack_(new QStackedWidget) {
  auto* titleBar = new SubTitleBarWidget("Molvra AI", 0, this);
  titleStack_->addWidget(titleBar);
  titleStack_->setFixedHeight(80);
  auto* page = new QLabel("Molvra AI");
  page->setAlignment(Qt::AlignCenter);
  contentStack_->addWidget(page);
  setObjectName("LoginFramelessWidget");
  SetTitleBar(titleStack_);
  SetContentWidget(contentStack_);
  resize(480, 650);
  SetRoundedMask(12);
}

void LoginFramelessWidget::ShowLoginPage() {
  contentStack_->setCurrentIndex(0);
  titleStack_->setCurrentIndex(0);
}

void LoginFramelessWidget::SetWindowVisible(bool visible) { setVisible(visible); }
