/*
 * Lays out a title on the left and a close button on the right, and forwards the button's click as
 * the base class signal ClickCloseButton, leaving it to the owner to act on it.
 */
#include "design/ToothMoveTitleBarWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "WorkbenchMessageBox.h"

ToothMoveTitleBarWidget::ToothMoveTitleBarWidget(TitleBarStyle style, QWidget* parent) : TitleBarWidget(parent) {
  m_layout = new QHBoxLayout(this);
  m_title = new QLabel;
  m_close = new QPushButton;
  setAttribute(Qt::WA_StyledBackground);
  m_layout->setContentsMargins(8, 0, 8, 0);
  m_layout->setSpacing(0);
  m_title->setObjectName("mTitle");
  m_title->setStyleSheet("QLabel#mTitle{color:#FFFFFF; font-size:14px; font-weight:400; padding-left:8px;}");
  m_title->setText(WorkbenchText("tooth", "牙齿"));
  m_layout->addWidget(m_title);
  m_layout->addStretch();
  m_layout->addWidget(m_close);
  setObjectName("StepDisplayTitleBar");
  m_close->setObjectName("BtnClose");
  // The bar's style is built from objectName(), so the name has to be set before this call.
  setStyleSheet(GetBarStyle(style, objectName()));
  m_close->setStyleSheet(GetCloseButtonStyle(style));
  connect(m_close, &QPushButton::clicked, this, &TitleBarWidget::ClickCloseButton);
}
