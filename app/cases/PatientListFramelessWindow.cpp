/*
 * Joins the title bar and the list page into one frameless window and passes their requests on as
 * its own signals. A case chosen in the page comes in through getCaseByCaseID, leaves as
 * openCaseByCaseID and ends with the window closing, while a request for the home page is passed
 * straight through.
 */
#include "cases/PatientListFramelessWindow.h"

#include <QPainter>
#include <QVBoxLayout>

#include "cases/PatientListTitleBar.h"
#include "cases/PatientListWidget.h"

PatientListFramelessWindow::PatientListFramelessWindow(QWidget* parent)
    : FramelessWindow(parent),
      m_page(new PatientListWidget(this)),
      m_titleBar(new PatientListTitleBar(this)),
      m_background(":/images/imagePatientListBackground.png") {
  setAttribute(Qt::WA_StyledBackground);
  setObjectName("PatientListFramelessWindow");
  SetTitleBar(m_titleBar);
  connect(this, &FramelessWindow::ShowRestoreBtn, m_titleBar, &PatientListTitleBar::ShowRestoreBtn);
  m_titleBar->ShowRestoreBtn(false);
  connect(m_titleBar, &PatientListTitleBar::showHomePage, this, &PatientListFramelessWindow::ShowHomePage);
  connect(m_page, &PatientListWidget::openCaseByCaseID, this, &PatientListFramelessWindow::getCaseByCaseID);
  connect(m_page, &PatientListWidget::triggerCloseParent, this, &PatientListFramelessWindow::onWindowClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_titleBar);
  layout->addWidget(m_page);
  resize(1440, 900);
}

void PatientListFramelessWindow::RestoreActiveTab() { m_page->RestoreActiveTab(); }

void PatientListFramelessWindow::getCaseByCaseID(QString caseId) {
  // The signal goes out before close(), so directly connected receivers have the case id before
  // the window goes.
  emit openCaseByCaseID(caseId);
  close();
}

void PatientListFramelessWindow::onWindowClose() { close(); }

void PatientListFramelessWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // The picture is stretched to the window's size first, because what the base class paints must
  // land on top of it.
  painter.drawPixmap(rect(), m_background);
  FramelessWindow::paintEvent(event);
}
