/*
 * Wraps the verification form in a dialog and turns its confirm into one PUT to the server.
 * SetReviewInfo stores which submission is judged; the form's signal then brings the verdict and
 * remark to slot_ok_clicked, which picks the address from the current case status. The dialog ends
 * with 1 after an accepted verdict and with 0 on cancel or a status that takes none; a failed
 * request leaves it open.
 */
#include "cases/SchemeReviewFramelessWidget.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QVariantMap>

#include "CurrentCaseStore.h"
#include "WorkbenchMessageBox.h"
#include "cases/SchemeReviewWidget.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "widgets/SubTitleBarWidget.h"

SchemeReviewFramelessWidget::SchemeReviewFramelessWidget(QWidget* parent)
    : FramelessDialog(parent),
      m_form(new SchemeReviewWidget),
      m_titleBar(new SubTitleBarWidget(WorkbenchText("verfication", "评审"), 0, this)) {
  // The role name comes from the page: shown as typed, never as markup.
  if (auto* title = m_titleBar->findChild<QLabel*>("TxtTitle")) title->setTextFormat(Qt::PlainText);
  SetTitleBar(m_titleBar);
  SetContentWidget(m_form);
  connect(m_form, &SchemeReviewWidget::triggerOnApproveSubmit, this, &SchemeReviewFramelessWidget::slot_ok_clicked);
  connect(m_form, &SchemeReviewWidget::triggerOnCanceled, this, &SchemeReviewFramelessWidget::slot_cancel_clicked);
  resize(520, 372);
  SetRoundedMask(8);
}

QString SchemeReviewFramelessWidget::Title() const {
  auto* title = m_titleBar->findChild<QLabel*>("TxtTitle");
  return title ? title->text() : QString();
}

// Call this before the form can be confirmed, as both numbers go into the request and are 0 until
// then. The plan name is accepted but not used.
void SchemeReviewFramelessWidget::SetReviewInfo(int recNum, int seqNum, const QString&, const QString& roleName) {
  m_titleBar->SetTitle(WorkbenchText("verfication %1", "方案%1评审").arg(roleName));
  m_recNum = recNum;
  m_seqNum = seqNum;
}

void SchemeReviewFramelessWidget::slot_ok_clicked(int isPass, QString message) {
  if (m_sending) {
    qDebug() << "verification: a confirm while the verdict is being sent is ignored";
    return;
  }
  // The status is read at the moment of confirming, not when the dialog opened. 24 and 27 each
  // select a path; another value, such as 25, leaves path null and ends the dialog below.
  const CurrentCaseStore& store = CurrentCaseStore::GetInstance();
  const int status = store.GetCaseStatus();
  const char* path = status == 24 ? "case/caseStatus/audit/expertAudit"
                                  : (status == 27 ? "case/caseStatus/audit/doctorAudit" : nullptr);
  if (!path) {
    // Nothing waits for a verdict: say so and end without success.
    qWarning() << "verification: case status" << status << "takes no verdict; nothing sent";
    ShowWorkbenchMessage(WorkbenchText("warning", "警告"),
                         WorkbenchText("the case status does not allow verification", "当前病例状态不允许审核"), false);
    done(0);
    return;
  }
  QVariantMap body;
  body["caseId"] = store.GetCaseId();
  body["recNum"] = m_recNum;
  body["seqNum"] = m_seqNum;
  body["isPass"] = isPass;
  body["message"] = message;
  qDebug() << "verification: PUT" << path << "recNum" << m_recNum << "seqNum" << m_seqNum << "isPass" << isPass
           << "remark length" << message.size();
  // Set before the request so that a second confirm arriving while it runs is dropped by the check
  // at the top.
  m_sending = true;
  QPointer<SchemeReviewFramelessWidget> self(this);
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  const bool ok = front->Request(path, REQUEST_PUT, GenerateJson::MapToJson(body));
  // The dialog may have been deleted during the request. The QPointer is then null, and no member
  // may be touched, not even m_sending.
  if (!self) return;
  m_sending = false;
  if (ok) {
    done(1);
    return;
  }
  // On failure the flag is already cleared and the dialog stays open, so the same verdict can be
  // confirmed again.
  ShowWorkbenchMessage(WorkbenchText("warning", "警告"), front->GetErrorMessage(), false);
}

void SchemeReviewFramelessWidget::slot_cancel_clicked() { done(0); }
