#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// First reset page: mobile number and account; the server sends the check
// code by SMS.
class ResetPasswordWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ResetPasswordWidget(QWidget* parent = nullptr);

 signals:
  void ShowMessageVerificationWidget(QString phoneNumber);

 public slots:
  void ClickBtnConfirm();

 private:
  QLabel* m_txtResetPassword;
  QLabel* m_txtAccount;
  QLineEdit* m_lineEdit;
  QLineEdit* m_lineEditAccount;
  QPushButton* m_btnConfirm;
};
