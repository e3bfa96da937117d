/*
 * Builds the page shown after a password reset: a picture, a title, a description and a sign-in
 * button in one card. It holds no logic of its own; a click on the button goes straight to
 * ReturnToLoginWidget.
 */
#include "net/SetPasswordSuccessWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "net/LoginStyle.h"

SetPasswordSuccessWidget::SetPasswordSuccessWidget(QWidget* parent)
    : QWidget(parent),
      m_imageOK(new QLabel),
      m_txtTitle(new QLabel),
      m_txtDescribe(new QLabel),
      m_btnSignIn(new QPushButton) {
  setObjectName("SetPasswordSuccessWidget");
  resize(503, 477);
  QVBoxLayout* column = LoginStyle::MakeCard(this);
  m_imageOK->setObjectName("imageOK");
  m_imageOK->setMinimumHeight(64);
  m_imageOK->setPixmap(QPixmap(":/images/imageOK.svg"));
  m_txtTitle->setObjectName("txtTitle");
  m_txtDescribe->setObjectName("txtDescribe");
  m_txtDescribe->setWordWrap(true);
  // Plain braces are enough here, as all three are QLabel pointers; the list below also holds the
  // button and so has to name QWidget*.
  for (QLabel* label : {m_imageOK, m_txtTitle, m_txtDescribe}) label->setAlignment(Qt::AlignCenter);
  m_btnSignIn->setObjectName("btnSignIn");
  m_btnSignIn->setCursor(Qt::PointingHandCursor);
  for (QWidget* widget : std::initializer_list<QWidget*>{m_imageOK, m_txtTitle, m_txtDescribe, m_btnSignIn})
    column->addWidget(widget);
  // Texts are chosen at construction, so the language has to be set before this page is created.
  const bool chinese = !LoginStyle::IsEnglish();
  m_txtTitle->setText(chinese ? QString::fromUtf8("成功！") : QString("Success!"));
  m_txtDescribe->setText(chinese ? QString::fromUtf8("您的密码已重置") : QString("we have reset your password"));
  m_btnSignIn->setText(chinese ? QString::fromUtf8("立即登录") : QString("Sign In Now"));
  connect(m_btnSignIn, &QPushButton::clicked, this, &SetPasswordSuccessWidget::ReturnToLoginWidget);
}
