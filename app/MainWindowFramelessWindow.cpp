/*
 * Stacks the title bar above the workbench in one frameless window and connects the two, so
 * neither needs to know the other. A request to go home can come from either child; both end in
 * goBackHome, which closes the frame and then emits returnPatientList. Case paths and sub-widget
 * requests are handed straight on to the workbench.
 */
#include "MainWindowFramelessWindow.h"

#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

#include "MainWindow.h"
#include "MainWindowTitleBar.h"
#include "MainWindowTitleBarCenterWidget.h"

MainWindowFramelessWindow::MainWindowFramelessWindow(QWidget* parent)
    : FramelessWindow(parent), m_mainWindow(new MainWindow(nullptr)), m_titleBar(new MainWindowTitleBar(this)) {
  setAttribute(Qt::WA_StyledBackground);
  setObjectName("MainWindowFramelessWindow");
  SetTitleBar(m_titleBar);
  m_titleBar->ShowRestoreBtn(false);
  // The breadcrumb's empty area drags the window like the bar's own.
  AddCaptionWidget(m_titleBar->GetCenterWidget());

  connect(this, &FramelessWindow::ShowRestoreBtn, m_titleBar, &MainWindowTitleBar::ShowRestoreBtn);
  connect(m_mainWindow, &MainWindow::SeTextRowAndColumn, m_titleBar, &MainWindowTitleBar::SeTextRowAndColumn);
  connect(m_mainWindow, &MainWindow::triggerOnBackuptoCaselist, this, &MainWindowFramelessWindow::goBackHome);
  connect(m_titleBar, &MainWindowTitleBar::returnHomePage, this, &MainWindowFramelessWindow::goBackHome);
  // Second receiver of returnHomePage: direct connections run in the order they were made, so
  // goBackHome has closed the frame before the workbench clears itself.
  connect(m_titleBar, &MainWindowTitleBar::returnHomePage, m_mainWindow, &MainWindow::clearMainwindowEvent);
  connect(m_titleBar, &ResizeableTitleBarWidget::closeMainwindowEvent, m_mainWindow, &MainWindow::closeMainwindowEvent);
  connect(m_titleBar, &ResizeableTitleBarWidget::showNormalWindow, this, &MainWindowFramelessWindow::showNormalWindow);

  auto* layout = new QVBoxLayout();
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_titleBar);
  layout->addWidget(m_mainWindow);
  // Both widgets become children of this window here, which gives the workbench, created without a
  // parent, its owner.
  setLayout(layout);
  resize(1440, 900);
}

void MainWindowFramelessWindow::EnterCaseDividing(QString casePath) { m_mainWindow->EnterCaseDividing(casePath); }

void MainWindowFramelessWindow::goBackHome() {
  close();
  emit returnPatientList();
}

void MainWindowFramelessWindow::showNormalWindow() { resize(1440, 900); }

void MainWindowFramelessWindow::onSubWidgetActive(SubWidget subWidget) {
  m_mainWindow->OpenSubWidgetOnEnter(subWidget);
}

// A QWidget subclass does not paint its style sheet background by itself once paintEvent is
// overridden, so the style is asked to draw it.
void MainWindowFramelessWindow::paintEvent(QPaintEvent* event) {
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
  QWidget::paintEvent(event);
}
