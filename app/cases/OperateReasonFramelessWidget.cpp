/*
 * Joins the title bar and the reason form in one dialog and turns their signals into a result. A
 * submit emits the stored case id with the text and ends with 1, while a cancel or the title bar's
 * close ends with 0. SetCaseId has to come before the submit.
 */
#include "cases/OperateReasonFramelessWidget.h"

#include "cases/OperateReasonWidget.h"
#include "widgets/PopupTitleBarWidget.h"

OperateReasonFramelessWidget::OperateReasonFramelessWidget(QWidget* parent)
    : FramelessDialog(parent), m_titleBar(new PopupTitleBarWidget(this)), m_reasonWidget(new OperateReasonWidget) {
  connect(m_titleBar, &PopupTitleBarWidget::triggerOnClosed, this, &OperateReasonFramelessWidget::slot_cancel_clicked);
  connect(m_reasonWidget, &OperateReasonWidget::triggerOnSaved, this, &OperateReasonFramelessWidget::slot_ok_clicked);
  connect(m_reasonWidget, &OperateReasonWidget::triggerOnCanceled, this,
          &OperateReasonFramelessWidget::slot_cancel_clicked);
  SetTitleBar(m_titleBar);
  SetContentWidget(m_reasonWidget);
  resize(480, 278);
  SetRoundedMask(8);
}

OperateReasonFramelessWidget::~OperateReasonFramelessWidget() = default;

void OperateReasonFramelessWidget::slot_ok_clicked(QString reason) {
  // Emitted before done, so the receiver runs before the dialog closes.
  emit triggerOnReasonSended(m_caseId, reason);
  done(1);
}

void OperateReasonFramelessWidget::slot_cancel_clicked() { done(0); }
