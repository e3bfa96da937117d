/*
 * Puts the title on the left and the minimise and close buttons on the right, and takes their
 * looks from the style functions of TitleBarWidget. Those sheets select by object name, so
 * "TxtTitle", "BtnMini" and "BtnClose" must match the names used there. Dragging the window comes
 * from the base class.
 */
#include "widgets/SubTitleBarWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

SubTitleBarWidget::SubTitleBarWidget(const QString& title, const TitleBarStyle& style, QWidget* window)
    : TitleBarWidget(window) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 0, 16, 0);
  layout->setSpacing(10);
  title_ = new QLabel(title, this);
  title_->setObjectName("TxtTitle");
  minimizeButton_ = new QPushButton(this);
  minimizeButton_->setObjectName("BtnMini");
  closeButton_ = new QPushButton(this);
  closeButton_->setObjectName("BtnClose");
  layout->addWidget(title_);
  layout->addStretch();
  layout->addWidget(minimizeButton_);
  layout->addWidget(closeButton_);
  setAttribute(Qt::WA_StyledBackground);
  setObjectName("SubTitleBarWidget");
  // Has to come after the children exist and the bar has its object name, because SetStyleType()
  // uses both.
  SetStyleType(style);

  connect(minimizeButton_, &QPushButton::clicked, this, [this] {
    if (window_) window_->showMinimized();
  });
  connect(closeButton_, &QPushButton::clicked, this, [this] {
    emit ClickCloseButton();
    if (window_) window_->close();
  });
}

void SubTitleBarWidget::SetTitle(const QString& title) { title_->setText(title); }

// Can be called again to switch the look at run time. A style the base class does not know yields
// empty sheets, which clear the earlier ones.
void SubTitleBarWidget::SetStyleType(TitleBarStyle style) {
  setStyleSheet(GetBarStyle(style, objectName()));
  closeButton_->setStyleSheet(GetCloseButtonStyle(style));
  minimizeButton_->setStyleSheet(GetMinimizeButtonStyle(style));
  title_->setStyleSheet(GetTitleStyle(style));
}
