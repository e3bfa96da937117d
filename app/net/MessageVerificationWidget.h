#pragma once

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;

// Second reset page: the SMS check code in six one-character boxes; an edit
// of the last box sends the check.
class MessageVerificationWidget : public QWidget {
  Q_OBJECT

 public:
  explicit MessageVerificationWidget(QWidget* parent = nullptr);

  void SetPhoneNumber(const QString& phoneNumber);

 signals:
  void ShowNewPasswordWidget(QString phoneNumber, QString checkCode);

 private:
  void OnBoxEdited(int index);
  void CheckCode();

  QLabel* m_txtMessageVerification;
  QLabel* m_txtCaptcha;
  QLabel* m_txtPhoneNumber;
  std::array<QLineEdit*, 6> m_inputNumbers{};
};
