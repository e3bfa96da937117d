/*
 * Collects the SMS code over six boxes and checks it with the server. Each edit moves the focus
 * one box on, and an edit of the last box joins the texts and sends them with the phone number.
 * When the check goes through, ShowNewPasswordWidget hands number and code to the next page.
 */
#include "net/MessageVerificationWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QVariant>

#include "net/GenerateJson.h"
#include "net/LoginStyle.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"

MessageVerificationWidget::MessageVerificationWidget(QWidget* parent)
    : QWidget(parent), m_txtMessageVerification(new QLabel), m_txtCaptcha(new QLabel), m_txtPhoneNumber(new QLabel) {
  setObjectName("MessageVerificationWidget");
  resize(547, 396);
  QVBoxLayout* column = LoginStyle::MakeCard(this, 479);
  m_txtMessageVerification->setObjectName("txtMessageVerification");
  m_txtCaptcha->setObjectName("txtCaptcha");
  m_txtPhoneNumber->setObjectName("txtPhoneNumber");
  m_txtCaptcha->setWordWrap(true);
  column->addWidget(m_txtMessageVerification);
  auto* sent = new QVBoxLayout;
  sent->setSpacing(4);
  sent->addWidget(m_txtCaptcha);
  sent->addWidget(m_txtPhoneNumber);
  column->addLayout(sent);
  auto* boxes = new QHBoxLayout;
  boxes->setSpacing(10);
  for (int i = 0; i < int(m_inputNumbers.size()); ++i) {
    auto* box = new QLineEdit;
    box->setObjectName(QString("inputNumber%1").arg(i));
    box->setProperty("digit", true);
    box->setMinimumSize(45, 52);
    box->setMaxLength(1);
    box->setAlignment(Qt::AlignCenter);
    boxes->addWidget(box);
    m_inputNumbers[i] = box;
    // textEdited reports only changes made by the user, not those made by clear() or setText(), so
    // emptying the next box in OnBoxEdited() does not start a chain through the others. The index
    // is captured by value for each box.
    connect(box, &QLineEdit::textEdited, this, [this, i] { OnBoxEdited(i); });
  }
  column->addLayout(boxes);
  const bool chinese = !LoginStyle::IsEnglish();
  m_txtMessageVerification->setText(chinese ? QString::fromUtf8("短信验证") : QString("Message verification"));
  m_txtCaptcha->setText(chinese ? QString::fromUtf8("验证码已发送至") : QString("Captcha has been sended to"));
}

// The label is also the only place the number is kept: CheckCode() reads it back from there, so it
// must hold the plain number without added text.
void MessageVerificationWidget::SetPhoneNumber(const QString& phoneNumber) { m_txtPhoneNumber->setText(phoneNumber); }

void MessageVerificationWidget::OnBoxEdited(int index) {
  // Index 0 empties and focuses box 1; index 5 has no next box, since 6 < 6 is false, and goes on
  // to the check.
  if (index + 1 < int(m_inputNumbers.size())) {
    QLineEdit* next = m_inputNumbers[index + 1];
    next->clear();
    next->setFocus();
    return;
  }
  CheckCode();
}

void MessageVerificationWidget::CheckCode() {
  QString code;
  for (QLineEdit* box : m_inputNumbers) code += box->text();
  const QString phoneNumber = m_txtPhoneNumber->text();
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  const QVariantMap body = {{"telephone", phoneNumber}, {"checkCode", code}};
  // On a failed request the user sees the error message and stays on this page, with the boxes
  // unchanged.
  if (!front->Request(ServerApi::kCheckCodeIsExist, REQUEST_POST, GenerateJson::MapToJson(body), false)) {
    LoginStyle::ShowWarning(front->GetErrorMessage());
    return;
  }
  const QVariant answer = GenerateJson::ParseDataVariant(front->GetReplyData());
  if (answer.type() == QVariant::Bool && !answer.toBool()) {
    LoginStyle::ShowWarning(LoginStyle::Text("verification code incorrect", "验证码错误"));
    return;
  }
  emit ShowNewPasswordWidget(phoneNumber, code);
}
