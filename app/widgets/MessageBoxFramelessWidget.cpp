/*
 * Joins a title bar and a body into one dialog and turns their signals into its result. The
 * confirm and cancel signals reach the two slots, which end the dialog with done(1) or done(0).
 * The setters forward to the two widgets, and SetCancelButtonVisible also rewires the close
 * button.
 */
#include "widgets/MessageBoxFramelessWidget.h"

#include "widgets/MessageboxTitleBarWidget.h"
#include "widgets/MessageboxWidget.h"

MessageBoxFramelessWidget::MessageBoxFramelessWidget(QWidget* parent) : FramelessDialog(parent) {
  titleBar_ = new MessageboxTitleBarWidget(0, this);
  body_ = new MessageboxWidget;
  SetTitleBar(titleBar_);
  SetContentWidget(body_);
  // The order matters: adjustSize() works from the body's fixed size, and the mask is cut to the
  // size that results.
  body_->setFixedSize(420, 200);
  adjustSize();
  SetRoundedMask(5);

  connect(titleBar_, &TitleBarWidget::ClickCloseButton, this, &MessageBoxFramelessWidget::slot_cancel_clicked);
  connect(body_, &MessageboxWidget::resolved, this, &MessageBoxFramelessWidget::slot_ok_clicked);
  connect(body_, &MessageboxWidget::rejected, this, &MessageBoxFramelessWidget::slot_cancel_clicked);
}

MessageBoxFramelessWidget::~MessageBoxFramelessWidget() {
  // A deleted QObject leaves its parent's child list, so the base destructor does not delete these
  // again.
  delete titleBar_;
  delete body_;
}

void MessageBoxFramelessWidget::resizeEvent(QResizeEvent* event) {
  FramelessDialog::resizeEvent(event);
  const int bodyHeight = height() - titleBar_->sizeHint().height();
  // In a box 220 high with a title bar hint of 40 the body gets 180. An unchanged height is
  // skipped to avoid another layout pass.
  if (bodyHeight > 0 && bodyHeight != body_->height()) body_->setFixedHeight(bodyHeight);
  SetRoundedMask(5);
}

// Both slots are virtual, and the connections made in the constructor reach an override too.
void MessageBoxFramelessWidget::slot_ok_clicked() { done(1); }
void MessageBoxFramelessWidget::slot_cancel_clicked() { done(0); }

void MessageBoxFramelessWidget::SetTitle(const QString& title) { titleBar_->SetTitle(title); }
void MessageBoxFramelessWidget::SetTitleBold(bool bold) { titleBar_->SetTitleBold(bold); }
void MessageBoxFramelessWidget::SetTitleFontSize(int pointSize) { titleBar_->SetTitleFontSize(pointSize); }
void MessageBoxFramelessWidget::SetTitleVisible(bool visible) { titleBar_->SetTitleVisible(visible); }
void MessageBoxFramelessWidget::SetContent(const QString& text) { body_->SetContent(text); }
void MessageBoxFramelessWidget::SetSubmitButtonText(const QString& text) { body_->SetSubmitButtonText(text); }
void MessageBoxFramelessWidget::SetCancelButtonText(const QString& text) { body_->SetCancelButtonText(text); }

void MessageBoxFramelessWidget::SetCancelButtonVisible(bool visible) {
  if (!visible) {
    // Without the disconnect one click on close would run both slots and call done() twice.
    disconnect(titleBar_, &TitleBarWidget::ClickCloseButton, this, &MessageBoxFramelessWidget::slot_cancel_clicked);
    connect(titleBar_, &TitleBarWidget::ClickCloseButton, this, &MessageBoxFramelessWidget::slot_ok_clicked);
  }
  body_->SetCancelButtonVisible(visible);
}

void MessageBoxFramelessWidget::SetIconVisible(bool visible) { body_->SetIconVisible(visible); }
