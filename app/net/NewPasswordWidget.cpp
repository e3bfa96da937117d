/*
 * Shows a form for entering a new password twice and sends it to the server. The owner passes in
 * the phone number and check code through SetPhoneNumberAndCheckCode; the confirm button then
 * compares both entries, sends the change through NetworkRequestFrame and emits
 * ShowSetPasswordSuccessWidget once the server has accepted it.
 */
#include "net/NewPasswordWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "net/GenerateJson.h"
#include "net/LoginStyle.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"

NewPasswordWidget::NewPasswordWidget(QWidget* parent)
    : QWidget(parent),
      m_txtTitle(new QLabel),
      m_txtDescribe(new QLabel),
      m_inputPasswordFirst(new QLineEdit),
      m_inputPassworkSecond(new QLineEdit),
      m_txtError(new QLabel),
      m_btnConfirm(new QPushButton) {
  setObjectName("NewPasswordWidget");
  resize(519, 575);
  QVBoxLayout* column = LoginStyle::MakeCard(this);
  m_txtTitle->setObjectName("txtTitle");
  m_txtDescribe->setObjectName("txtDescribe");
  m_txtDescribe->setWordWrap(true);
  m_inputPasswordFirst->setObjectName("inputPasswordFirst");
  m_inputPassworkSecond->setObjectName("inputPassworkSecond");
  for (QLineEdit* edit : {m_inputPasswordFirst, m_inputPassworkSecond}) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumHeight(52);
  }
  m_txtError->setObjectName("txtError");
  m_txtError->hide();
  m_btnConfirm->setObjectName("btnConfirm");
  m_btnConfirm->setCursor(Qt::PointingHandCursor);
  // The list type is spelled out because the pointers have different classes and no common type
  // could be deduced. The list order is the order on screen.
  for (QWidget* widget : std::initializer_list<QWidget*>{m_txtTitle, m_txtDescribe, m_inputPasswordFirst,
                                                         m_inputPassworkSecond, m_txtError, m_btnConfirm})
    column->addWidget(widget);
  // The language is read once, here; a later change does not relabel an existing page.
  const bool chinese = !LoginStyle::IsEnglish();
  m_txtTitle->setText(chinese ? QString::fromUtf8("新密码") : QString("New Password"));
  m_txtDescribe->setText(chinese ? QString::fromUtf8("设置并确认您的新密码")
                                 : QString("Set and confirm your new password"));
  m_inputPasswordFirst->setPlaceholderText(chinese ? QString::fromUtf8("新密码") : QString("New Password"));
  m_inputPassworkSecond->setPlaceholderText(chinese ? QString::fromUtf8("再次输入") : QString("Enter again"));
  // The text is fixed from the start; only the label's visibility changes, in onConfirmBtnClick.
  m_txtError->setText(chinese ? QString::fromUtf8("两次输入的密码不一致") : QString("The two passwords do not match"));
  m_btnConfirm->setText(chinese ? QString::fromUtf8("确认") : QString("Confirm"));
  connect(m_btnConfirm, &QPushButton::clicked, this, &NewPasswordWidget::onConfirmBtnClick);
}

// Call this before the user confirms; until then both members are empty and would be sent that
// way.
void NewPasswordWidget::SetPhoneNumberAndCheckCode(const QString& phoneNumber, const QString& checkCode) {
  m_phoneNumber = phoneNumber;
  m_checkCode = checkCode;
}

void NewPasswordWidget::onConfirmBtnClick() {
  const QString password = m_inputPasswordFirst->text();
  const QString again = m_inputPassworkSecond->text();
  // The comparison is exact, so case and surrounding spaces count: "abc" and "abc " do not match,
  // and nothing is sent.
  if (password != again) {
    m_txtError->show();
    return;
  }
  // Clears the mismatch message of an earlier attempt before the wait begins.
  m_txtError->hide();
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  const QVariantMap body = {
      {"telephone", m_phoneNumber}, {"checkCode", m_checkCode}, {"password", password}, {"rePassword", again}};
  // The final false leaves the choice of scheme to the transport rule. Request blocks here in a
  // local event loop, and its error text must be read before another Request replaces it.
  if (!front->Request(ServerApi::kPwdChangeUserPwd, REQUEST_PUT, GenerateJson::MapToJson(body), false)) {
    LoginStyle::ShowWarning(front->GetErrorMessage());
    // The page and both entries stay as they are, so the user can simply confirm again.
    return;
  }
  emit ShowSetPasswordSuccessWidget();
}
