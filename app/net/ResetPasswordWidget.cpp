/*
 * Builds the page that asks for a phone number and an account, and sends both to the server. The
 * constructor lays out the fields and connects the button to ClickBtnConfirm. That slot checks the
 * input, makes the request and, only if it succeeds, emits ShowMessageVerificationWidget with the
 * phone number. Each failure shows a warning and leaves the typed text in place for another try.
 */
#include "net/ResetPasswordWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "SharedHelpers.h"
#include "net/GenerateJson.h"
#include "net/LoginStyle.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"

ResetPasswordWidget::ResetPasswordWidget(QWidget* parent)
    : QWidget(parent),
      m_txtResetPassword(new QLabel),
      m_txtAccount(new QLabel),
      m_lineEdit(new QLineEdit),
      m_lineEditAccount(new QLineEdit),
      m_btnConfirm(new QPushButton) {
  setObjectName("ResetPasswordWidget");
  resize(497, 448);
  QVBoxLayout* column = LoginStyle::MakeCard(this);
  m_txtResetPassword->setObjectName("txtResetPassword");
  m_txtAccount->setObjectName("txtAccount");
  m_lineEdit->setObjectName("lineEdit");
  m_lineEditAccount->setObjectName("lineEditAccount");
  m_lineEditAccount->setMinimumHeight(52);
  m_btnConfirm->setObjectName("btnConfirm");
  m_btnConfirm->setCursor(Qt::PointingHandCursor);
  // The list order is the order from top to bottom. The element type is spelled out because
  // labels, line edits and a button share no deducible pointer type. The widgets were created
  // without a parent and get one through the layout.
  for (QWidget* widget :
       std::initializer_list<QWidget*>{m_txtResetPassword, m_txtAccount, m_lineEdit, m_lineEditAccount, m_btnConfirm})
    column->addWidget(widget);
  // The language is read once, here; a page that already exists keeps its texts.
  const bool chinese = !LoginStyle::IsEnglish();
  m_txtResetPassword->setText(chinese ? QString::fromUtf8("重置密码") : QString("Reset password"));
  m_txtAccount->setText(chinese ? QString::fromUtf8("找回您的账号") : QString("Find your account"));
  m_lineEdit->setPlaceholderText(chinese ? QString::fromUtf8("手机号码") : QString("Tel"));
  m_lineEditAccount->setPlaceholderText(chinese ? QString::fromUtf8("账号") : QString("Account"));
  m_btnConfirm->setText(chinese ? QString::fromUtf8("完成") : QString("Done"));
  connect(m_btnConfirm, &QPushButton::clicked, this, &ResetPasswordWidget::ClickBtnConfirm);
}

void ResetPasswordWidget::ClickBtnConfirm() {
  const QString phoneNumber = m_lineEdit->text();
  const QString account = m_lineEditAccount->text();
  // Checked before the format, so that an empty field gets its own message. The text is used as
  // typed, without trimming.
  if (phoneNumber.isEmpty() || account.isEmpty()) {
    LoginStyle::ShowWarning(LoginStyle::Text("the necessary information cannot be empty", "必要信息不能为空"));
    return;
  }
  if (!IsMobileNumber(phoneNumber)) {
    LoginStyle::ShowWarning(LoginStyle::Text("the phone number format is incorrect", "手机号码格式不正确"));
    return;
  }
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  const QVariantMap body = {{"telephone", phoneNumber}, {"userAccount", account}};
  // The result is needed before going on: false means the request failed, and the error text is
  // then read from the same front object.
  if (!front->Request(ServerApi::kCheckAndSendCode, REQUEST_POST, GenerateJson::MapToJson(body), false)) {
    LoginStyle::ShowWarning(front->GetErrorMessage());
    return;
  }
  emit ShowMessageVerificationWidget(phoneNumber);
}
