/*
 * Shows the plan report of the open case as a web page in a frameless window that stays on top.
 * The constructor only builds the title bar and the view; LoadSchemeReport reads the case id and
 * requests the page.
 */
#include "cases/SchemeReportWidget.h"

#include <QWebEngineView>

#include "CurrentCaseStore.h"
#include "cases/CasePage.h"
#include "cases/CasePageTitleFrame.h"
#include "cases/CasePageUrl.h"

SchemeReportWidget::SchemeReportWidget(QWidget* parent) : CasePageWindow(parent), m_view(nullptr) {
  setObjectName("SchemeReportWidgetClass");
  setWindowTitle("SchemeReportWidget");
  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  resize(880, 600);
  const CasePageTitleFrame parts = BuildCasePageTitleFrame(this, tr("方案报告"));
  m_view = parts.view;
}

void SchemeReportWidget::LoadSchemeReport() {
  CasePage::Load(m_view, CasePageUrl("schemeReportInfo", {{"caseId", CurrentCaseStore::GetInstance().GetCaseId()}}));
}
