/*
 * Shows the photos of the case held in CurrentCaseStore by pointing one embedded web view, built
 * once with the title frame, at the case server's image page.
 */
#include "cases/PhotoPreviewRefactorWidget.h"

#include <QWebEngineView>

#include "CurrentCaseStore.h"
#include "cases/CasePage.h"
#include "cases/CasePageTitleFrame.h"
#include "cases/CasePageUrl.h"

PhotoPreviewRefactorWidget::PhotoPreviewRefactorWidget(QWidget* parent) : CasePageWindow(parent), m_view(nullptr) {
  setObjectName("PhotoPreviewRefactorWidgetClass");
  setWindowTitle("PhotoPreviewRefactorWidget");
  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  resize(880, 600);
  setMinimumSize(880, 600);
  const CasePageTitleFrame parts = BuildCasePageTitleFrame(this, tr("患者照片"));
  m_view = parts.view;
}

void PhotoPreviewRefactorWidget::LoadImageView() {
  // The handler sits on the view's profile, which stays the same from load to load, so the flag
  // keeps it attached once.
  if (!m_downloadsAttached) {
    CasePage::HandleDownloads(this, m_view->page()->profile(), tr("Save File"));
    m_downloadsAttached = true;
  }
  CasePage::Load(m_view, CasePageUrl("imageViewWidget", {{"caseId", CurrentCaseStore::GetInstance().GetCaseId()}}));
}
