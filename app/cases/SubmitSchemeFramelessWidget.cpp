/*
 * Puts the submission form under a title bar and stands between it and the rest of the program.
 * Calls to start a submission, deliver uploaded records or report a failed upload go down to the
 * form; its request to submit comes back up as this window's own signal.
 */
#include "cases/SubmitSchemeFramelessWidget.h"

#include <QLabel>

#include "IniSetting.h"
#include "cases/SubmitSchemeWidget.h"
#include "widgets/SubTitleBarWidget.h"

SubmitSchemeFramelessWidget::SubmitSchemeFramelessWidget(QWidget* parent) : FramelessWidget(parent) {
  // The form closes this window on cancel and after a submission.
  m_page = new SubmitSchemeWidget(this);
  m_titleBar = new SubTitleBarWidget(IniSetting::GetLanguage() == 1 ? tr("submit plan") : QString::fromUtf8("提交方案"),
                                     0, this);
  SetTitleBar(m_titleBar);
  SetContentWidget(m_page);
  resize(540, 626);
  SetRoundedMask(8);
  connect(m_page, &SubmitSchemeWidget::triggerOnSubmitTreatmentPlan, this,
          &SubmitSchemeFramelessWidget::triggerOnSubmitTreatmentPlan);
}

void SubmitSchemeFramelessWidget::InitSubmitScheme() { m_page->InitSubmitScheme(); }

void SubmitSchemeFramelessWidget::CreateMyCaseScheme(const QList<FileStat>& files) {
  // Stored before the form is called, so GetUploadedFiles already returns the new records while
  // the form works on them.
  m_uploadedFiles = files;
  m_page->CreateMyCaseScheme(files);
}

void SubmitSchemeFramelessWidget::UploadFailed() { m_page->UploadFailed(); }

QString SubmitSchemeFramelessWidget::Title() const {
  auto* title = m_titleBar->findChild<QLabel*>("TxtTitle");
  return title ? title->text() : QString();
}
