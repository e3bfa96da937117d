/*
 * Runs a two-step web dialog: LoadFirstPage opens a page for one case, and when
 * toAlignerCreateShow arrives over the web channel, the same view moves on to the aligner sheet.
 * The title bar is a two-page stack switched together with the view. A sheet request is checked
 * against the case id the first step stored, so LoadFirstPage has to run before it.
 */
#include "cases/ProductionPageDialog.h"

#include <QDebug>
#include <QMap>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QWebChannel>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "SharedHelpers.h"
#include "cases/CasePage.h"
#include "cases/CasePageUrl.h"
#include "cases/DownloadTitleBarWidget.h"
#include "cases/WebCore.h"
#include "widgets/PopupTitleBarWidget.h"

ProductionPageDialog::ProductionPageDialog(const Texts& texts, const QSize& size, QWidget* parent)
    : FramelessDialog(parent),
      m_titleStack(new QStackedWidget),
      m_firstTitle(new PopupTitleBarWidget(this)),
      m_sheetTitle(new DownloadTitleBarWidget(this)),
      m_view(new QWebEngineView),
      m_webCore(new WebCore),
      m_channel(new QWebChannel(this)) {
  m_titleStack->addWidget(m_firstTitle);
  m_titleStack->addWidget(m_sheetTitle);
  m_titleStack->setFixedHeight(58);
  m_firstTitle->SetTitle(texts.firstTitle);
  m_sheetTitle->SetTitle(texts.sheetTitle);
  // The page is replaced first because the settings, the web channel and the profile used below
  // are all reached through it; set on the view's default page they would be lost.
  m_view->setPage(new CasePage(m_view));
  m_view->settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
  connect(m_firstTitle, &PopupTitleBarWidget::triggerOnClosed, this, &ProductionPageDialog::slot_cancel_clicked);
  connect(m_sheetTitle, &DownloadTitleBarWidget::triggerOnClosed, this, &ProductionPageDialog::slot_ok_clicked);
  connect(m_sheetTitle, &DownloadTitleBarWidget::triggerOnDownload, m_webCore, &WebCore::triggerOnDownload);
  SetTitleBar(m_titleStack);
  SetContentWidget(m_view);
  m_webCore->SetGate([this] { return CasePage::ShowsCasePages(m_view); });
  m_channel->registerObject("CoreId", m_webCore);
  m_view->page()->setWebChannel(m_channel);
  connect(m_webCore, &WebCore::toAlignerCreateShow, this, &ProductionPageDialog::slot_alignerCreateShow);
  connect(m_webCore, &WebCore::toWidgetClose, this, &ProductionPageDialog::slot_cancel_clicked);
  CasePage::HandleDownloads(this, m_view->page()->profile(), texts.downloadCaption);
  resize(size);
  SetRoundedMask(8);
}

// The bridge object was created without a parent, and a web channel does not own what it
// registers, so it is deleted here.
ProductionPageDialog::~ProductionPageDialog() { delete m_webCore; }

int ProductionPageDialog::TitlePage() const { return m_titleStack->currentIndex(); }

void ProductionPageDialog::LoadFirstPage(const QString& caseId, const QString& patientNamePy, const QUrl& url) {
  m_caseId = caseId;
  m_patientNamePy = patientNamePy;
  m_titleStack->setCurrentIndex(0);
  CasePage::Load(m_view, url);
}

void ProductionPageDialog::slot_alignerCreateShow(QJsonObject object) {
  QMap<QString, QString> values;
  JsonObjectToStringMap(object, values, QString());
  const QString caseId = values.value("caseId");
  const QString batchNumber = values.value("batchNumber");
  // The sheet's address takes only this dialog's case and a whole batch number.
  static const QRegularExpression digits("^[0-9]{1,9}$");
  // A missing batch number passes as an empty value; "12" passes too, while "12a" or a ten-digit
  // number is refused. A refusal leaves the current page and title as they are.
  if (caseId != m_caseId || (!batchNumber.isEmpty() && !digits.match(batchNumber).hasMatch())) {
    qWarning() << "production page: refused a sheet for another case or with a batch number that is no number";
    return;
  }
  m_titleStack->setCurrentIndex(1);
  CasePage::Load(m_view,
                 CasePageUrl("alignerCreateWidget",
                             {{"caseId", caseId}, {"batchNumber", batchNumber}, {"patientNamePy", m_patientNamePy}}));
}

void ProductionPageDialog::slot_ok_clicked() { done(1); }
// Also reached by toWidgetClose from the page, so a close asked for that way ends with 0 even
// while the sheet is showing.
void ProductionPageDialog::slot_cancel_clicked() { done(0); }
