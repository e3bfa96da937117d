/*
 * Hosts the case server's createCase page in a frameless window with its own home, minimize and
 * close buttons. The two page loaders differ only in the ids they put in the address; both end in
 * Load, which replaces the view, page and channel but keeps the one bridge object. The home and
 * close buttons announce the home page, a close asked for by the page announces the patient list,
 * and the window closes either way.
 */
#include "cases/RapidCaseCreationWidget.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "cases/CasePage.h"
#include "cases/CasePageUrl.h"
#include "cases/WebCore.h"

namespace {

// The style rules select by object name, so name fills %1 and has to equal the one set here;
// picture fills %2, so "btnClose" gives btnClose_normal.svg, btnClose_hover.svg and
// btnClose_press.svg.
QPushButton* TitleButton(QWidget* parent, const char* name, const QRect& geometry, const char* picture) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setGeometry(geometry);
  button->setFlat(true);
  button->setStyleSheet(QString("QPushButton#%1{border:none;image:url(:/images/%2_normal.svg);}"
                                "QPushButton#%1:hover{image:url(:/images/%2_hover.svg);}"
                                "QPushButton#%1:pressed{image:url(:/images/%2_press.svg);}")
                            .arg(name, picture));
  return button;
}

}  // namespace

RapidCaseCreationWidget::RapidCaseCreationWidget(QWidget* parent)
    : CasePageWindow(parent),
      m_returnHome(new QPushButton(this)),
      m_frame(new QFrame(this)),
      m_close(TitleButton(this, "closeBtn", QRect(1380, 0, 48, 48), "btnClose")),
      m_min(TitleButton(this, "minBtn", QRect(1310, 0, 48, 48), "btnMinBtn")),
      m_webCore(new WebCore) {
  setObjectName("RapidCaseCreationWidget");
  setWindowTitle("Form");
  setWindowFlags(Qt::FramelessWindowHint);
  // A QWidget subclass paints its style sheet background only with this attribute; without it the
  // border image below would not show.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("QWidget#RapidCaseCreationWidget{\n\tborder-image: url(:/images/loginBackground.png);\n}");
  resize(1440, 910);
  setMinimumSize(0, 740);

  m_returnHome->setObjectName("returnHomeBtn");
  m_returnHome->setGeometry(20, 9, 32, 32);
  m_returnHome->setFlat(true);
  m_returnHome->setStyleSheet("QPushButton#returnHomeBtn{border-image:url(:/images/homeBtn.png);}");
  auto* label = new QLabel(tr("返回主页"), this);
  label->setObjectName("label_20");
  label->setGeometry(60, 15, 60, 20);
  label->setStyleSheet("QLabel#label_20{font-size:15px;font-family:\"PingFang SC\";color:rgba(255,255,255,0.67);}");
  m_frame->setObjectName("frame");
  m_frame->setGeometry(4, 50, 1432, 850);
  m_frame->setMinimumSize(1432, 850);
  m_frame->setStyleSheet("QFrame#frame{background-color:#FFFFFF;border-radius:12px;}");
  m_close->setMinimumSize(40, 40);
  m_close->setAutoDefault(false);

  // Only the server's own pages may call the program.
  m_webCore->SetGate([this] { return CasePage::ShowsCasePages(m_view); });
  connect(m_returnHome, &QPushButton::clicked, this, &RapidCaseCreationWidget::returnHomePage);
  connect(m_close, &QPushButton::clicked, this, [this] {
    emit ShowHomePage();
    close();
  });
  connect(m_min, &QPushButton::clicked, this, &QWidget::showMinimized);
  connect(m_webCore, &WebCore::toWidgetClose, this, [this] {
    emit ShowPatientList();
    close();
  });
}

// The bridge has no parent, and the channels it is registered with do not own it.
RapidCaseCreationWidget::~RapidCaseCreationWidget() { delete m_webCore; }

void RapidCaseCreationWidget::returnHomePage() {
  emit ShowHomePage();
  close();
}

void RapidCaseCreationWidget::LoadCreateCasePage(QString updateCaseId) {
  if (updateCaseId.isEmpty())
    Load(CasePageUrl("createCase"));
  else
    Load(CasePageUrl("createCase", {{"currentCaseId", updateCaseId}}));
}

// The same id goes in twice: restarting case "7" sends currentCaseId=7 and restartCaseId=7,
// whereas LoadCreateCasePage sends currentCaseId alone.
void RapidCaseCreationWidget::LoadRestartCasePage(QString restartCaseId) {
  Load(CasePageUrl("createCase", {{"currentCaseId", restartCaseId}, {"restartCaseId", restartCaseId}}));
}

void RapidCaseCreationWidget::Load(const QUrl& url) {
  // Each load gets a new view on a page of its own, as the page is rebuilt.
  delete m_pageLayout;
  // deleteLater puts the old view's end off to the event loop, so a load started from one of its
  // own signals does not destroy it in the middle of the call.
  if (m_view) m_view->deleteLater();
  delete m_channel;
  m_pageLayout = new QVBoxLayout;
  m_pageLayout->setContentsMargins(0, 0, 0, 0);
  m_view = new QWebEngineView(m_frame);
  auto* page = new CasePage(m_view);
  m_view->setPage(page);
  m_channel = new QWebChannel(this);
  m_channel->registerObject("CoreId", m_webCore);
  page->setWebChannel(m_channel);
  m_view->settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
  m_pageLayout->addWidget(m_view);
  // Takes effect only because the previous layout was deleted above: a widget that still has a
  // layout refuses another.
  m_frame->setLayout(m_pageLayout);
  adjustSize();
  CasePage::Load(m_view, url);
}
