/*
 * Lays out the title, a stretch and the close button in one row, and styles bar, button and label
 * from one TitleBarStyle.
 */
#include "widgets/MessageboxTitleBarWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

MessageboxTitleBarWidget::MessageboxTitleBarWidget(const TitleBarStyle& style, QWidget* window)
    : TitleBarWidget(window) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 0, 10, 0);
  layout->setSpacing(10);
  title_ = new QLabel(this);
  title_->setObjectName("TxtTitle");
  closeButton_ = new QPushButton(this);
  closeButton_->setObjectName("BtnClose");
  layout->addWidget(title_);
  layout->addStretch();
  layout->addWidget(closeButton_);
  // A QWidget subclass needs this attribute to paint a style sheet background.
  setAttribute(Qt::WA_StyledBackground);
  // Must come before SetStyleType(), which passes the object name to GetBarStyle().
  setObjectName("SubTitleBarWidget");
  SetStyleType(style);

  connect(closeButton_, &QPushButton::clicked, this, [this] {
    if (window_) window_->close();
    emit ClickCloseButton();
  });
}

void MessageboxTitleBarWidget::SetTitle(const QString& title) { title_->setText(title); }

void MessageboxTitleBarWidget::SetTitleBold(bool bold) {
  QFont font = title_->font();
  // 75 and 50 are the values of QFont::Bold and QFont::Normal.
  font.setWeight(bold ? 75 : 50);
  title_->setFont(font);
}

// Sets a new font instead of changing the current one, so a weight from SetTitleBold() is lost;
// set the size first, then the weight.
void MessageboxTitleBarWidget::SetTitleFontSize(int pointSize) { title_->setFont(QFont("Microsoft YaHei", pointSize)); }

void MessageboxTitleBarWidget::SetTitleVisible(bool visible) { title_->setVisible(visible); }

void MessageboxTitleBarWidget::SetStyleType(TitleBarStyle style) {
  setStyleSheet(GetBarStyle(style, objectName()));
  closeButton_->setStyleSheet(GetCloseButtonStyle(style));
  title_->setStyleSheet(GetTitleStyle(style));
}
