/*
 * Shows the server's option page in a web view and turns the choice made there into a submission
 * request. The page reaches the dialog through a web channel on which WebCore is registered;
 * WebCore's signals submit, cancel or resize. LoadCreateCaseOption has to run before the page can
 * submit, because it stores the case id that a submission is compared with. A submission accepted
 * by the server ends the dialog with 1, a cancel with 0.
 */
#include "cases/CreateOptionFramelessWidget.h"

#include <QDebug>
#include <QWebChannel>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "IniSetting.h"
#include "WorkbenchMessageBox.h"
#include "cases/CasePage.h"
#include "cases/CasePageUrl.h"
#include "cases/WebCore.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "widgets/PopupTitleBarWidget.h"

CreateOptionFramelessWidget::CreateOptionFramelessWidget(QWidget* parent)
    : FramelessDialog(parent),
      m_titleBar(new PopupTitleBarWidget(this)),
      m_view(new QWebEngineView),
      m_webCore(new WebCore),
      m_channel(new QWebChannel(this)) {
  setObjectName("CreateOptionFramelessWidget");
  setStyleSheet("QDialog#CreateOptionFramelessWidget{background-color:#F1F1F1;}");
  m_titleBar->SetTitle(IniSetting::GetLanguage() == 1 ? QString("submit to") : QString::fromUtf8("提交至"));
  connect(m_titleBar, &PopupTitleBarWidget::triggerOnClosed, this, &CreateOptionFramelessWidget::slot_cancel_clicked);
  m_titleBar->setFixedHeight(58);
  SetTitleBar(m_titleBar);
  m_view->setPage(new CasePage(m_view));
  SetContentWidget(m_view);
  m_view->settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
  // The gate is a callback, so the view is examined whenever WebCore asks and not once at
  // construction.
  m_webCore->SetGate([this] { return CasePage::ShowsCasePages(m_view); });
  // The page's script looks the object up by this name, so it must match the page.
  m_channel->registerObject("CoreId", m_webCore);
  m_view->page()->setWebChannel(m_channel);
  connect(m_webCore, &WebCore::submitToDesign, this, &CreateOptionFramelessWidget::slot_ok_clicked);
  connect(m_webCore, &WebCore::toWidgetClose, this, &CreateOptionFramelessWidget::slot_cancel_clicked);
  // Option 0 lowers the window to 240 pixels and option 1 restores 360; other values leave the
  // size alone.
  connect(m_webCore, &WebCore::toOptionChange, this, [this](int option) {
    if (option == 0)
      resize(480, 240);
    else if (option == 1)
      resize(480, 360);
  });
  resize(480, 360);
  SetRoundedMask(8);
}

// WebCore is created without a parent, so it is deleted by hand.
CreateOptionFramelessWidget::~CreateOptionFramelessWidget() { delete m_webCore; }

void CreateOptionFramelessWidget::LoadCreateCaseOption(const QString& caseId) {
  m_caseId = caseId;
  CasePage::Load(m_view, CasePageUrl("createCaseOption", {{"caseId", caseId}, {"independentWin", "1"}}));
}

void CreateOptionFramelessWidget::slot_ok_clicked(QString caseId, int createOption, int selectedDesignCenter) {
  // The page may submit only the case this dialog was opened for.
  if (caseId != m_caseId || createOption < 0 || selectedDesignCenter < 0) {
    qWarning() << "submit option page: refused a submission for another case or with negative values";
    return;
  }
  const QString path =
      ServerApi::CaseWithTwoNumbers(ServerApi::kSubmitMyCase, caseId, createOption, selectedDesignCenter);
  // A failed request leaves the dialog open with the page's choices, so the user can submit again.
  if (NetworkRequestFrame::GetInstance()->Request(path, REQUEST_POST)) {
    done(1);
    return;
  }
  ShowWorkbenchMessage(WorkbenchText("warning", "警告"), WorkbenchText("submit case failed", "提交病例失败"), false);
}

void CreateOptionFramelessWidget::slot_cancel_clicked() { done(0); }
