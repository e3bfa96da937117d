/*
 * Builds the workbench's title bar: logo and back label on the left, the breadcrumb in the
 * stretching middle, and the inherited window buttons on the right. A click on the logo runs
 * goBackHome, which only emits returnHomePage and leaves the work to the receivers. The breadcrumb
 * position comes in through a signal of this bar that is connected on to the centre widget.
 */
#include "MainWindowTitleBar.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "MainWindowTitleBarCenterWidget.h"
#include "WorkbenchMessageBox.h"
#include "widgets/EventRelayWidgets.h"

MainWindowTitleBar::MainWindowTitleBar(QWidget* window)
    : ResizeableTitleBarWidget(window), m_logo(new MineLabel()), m_center(new MainWindowTitleBarCenterWidget()) {
  setAttribute(Qt::WA_StyledBackground);
  m_logo->setObjectName("imageTitleBarLogo");
  m_logo->setFixedSize(32, 32);
  m_logo->setPixmap(QIcon(":/images/imageTitleBarLogo.svg").pixmap(32, 32));
  connect(m_logo, &MineLabel::clicked, this, &MainWindowTitleBar::goBackHome);
  setObjectName("MainWindowTitleBar");
  setStyleSheet("QWidget#MainWindowTitleBar{background-color: #343F48;}");
  m_center->setObjectName("MainWindowTitleBarCenterWidget");
  // Expanding makes the breadcrumb take the width left over by the logo group and the buttons,
  // which keeps the buttons at the right edge.
  m_center->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  connect(this, &MainWindowTitleBar::SeTextRowAndColumn, m_center, &MainWindowTitleBarCenterWidget::SeTextRowAndColumn);
  SetCloseButtonStyle();
  SetMinButtonStyle();

  auto* left = new QWidget(this);
  left->setObjectName("titleBarLeftGroup");
  auto* leftLayout = new QHBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->setSpacing(6);
  m_back = new QLabel(WorkbenchText(" back", " 返回"), left);
  m_back->setObjectName("txtTitleBarBack");
  m_back->setStyleSheet("color: gray; font-size: 16px;");
  leftLayout->addWidget(m_logo);
  leftLayout->addWidget(m_back);

  // Created on this widget, so the widgets added below become its children, including the
  // breadcrumb, which was made without a parent.
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(10, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(left);
  layout->addWidget(m_center);
  layout->addWidget(minButton_);
  layout->addWidget(maxButton_);
  layout->addWidget(closeButton_);
  // The breadcrumb centres its texts in a rectangle 48 pixels high, so the two heights have to
  // change together.
  setFixedHeight(48);
}

void MainWindowTitleBar::goBackHome() { emit returnHomePage(); }
