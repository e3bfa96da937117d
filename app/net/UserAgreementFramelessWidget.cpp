/*
 * Builds the user agreement window from a title bar and a read-only text page. The outer window
 * creates both parts and hands them to FramelessWidget, and the bar's close button closes the
 * window that was passed to it. The text comes from an embedded HTML resource and goes through the
 * translator before it is shown.
 */
#include "net/UserAgreementFramelessWidget.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "net/LoginStyle.h"

namespace {

QString AgreementDocument() {
  QFile file(":/text/userAgreement.html");
  // A resource that cannot be opened gives an empty string rather than an error.
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

UserAgreementTitleBar::UserAgreementTitleBar(QWidget* window)
    : TitleBarWidget(window), m_btnClose(new QPushButton(this)) {
  setObjectName("UserAgreementTitleBar");
  resize(471, 80);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 20, 20, 20);
  row->setSpacing(0);
  row->addStretch();
  m_btnClose->setObjectName("btnClose");
  m_btnClose->setMinimumSize(40, 40);
  m_btnClose->setCursor(Qt::PointingHandCursor);
  m_btnClose->setStyleSheet(LoginStyle::ImageButton("btnCloseBule"));
  row->addWidget(m_btnClose);
  connect(m_btnClose, &QPushButton::clicked, this, [window] { window->close(); });
}

UserAgreementWidget::UserAgreementWidget(QWidget* parent)
    : QWidget(parent), m_txtTitle(new QLabel), m_textEdit(new QTextEdit) {
  setObjectName("UserAgreementWidget");
  resize(860, 670);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(120, 0, 120, 60);
  column->setSpacing(20);
  m_txtTitle->setObjectName("txtTitle");
  m_txtTitle->setStyleSheet("font-size:32px;color:#29546A;");
  m_txtTitle->setText("User Agreement");
  m_textEdit->setObjectName("textEdit");
  m_textEdit->setReadOnly(true);
  m_textEdit->setStyleSheet("QTextEdit{background-color:rgba(255, 255, 255, 0.85);border:none;border-radius:8px;}");
  // The whole document serves as the translation source text, so without a matching entry
  // translate() returns it unchanged.
  m_textEdit->setHtml(QCoreApplication::translate("UserAgreementWidget", AgreementDocument().toUtf8().constData()));
  column->addWidget(m_txtTitle);
  column->addWidget(m_textEdit);
  // Replaces the English title set above unless the interface is in English.
  if (!LoginStyle::IsEnglish()) m_txtTitle->setText(QString::fromUtf8("用户协议"));
}

UserAgreementFramelessWidget::UserAgreementFramelessWidget(QWidget* parent)
    : FramelessWidget(parent), m_titleBar(new UserAgreementTitleBar(this)), m_content(new UserAgreementWidget) {
  setObjectName("UserAgreementFramelessWidget");
  // A QWidget subclass needs this attribute, or painting of its own, to draw a style sheet
  // background; the id selector below keeps the image off child widgets.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("QWidget#UserAgreementFramelessWidget{background-image:url(:/images/userAgreementBackground.png);}");
  SetTitleBar(m_titleBar);
  SetContentWidget(m_content);
  resize(1280, 800);
  SetRoundedMask(12);
}
