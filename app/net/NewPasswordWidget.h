#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// Third reset page: the new password twice; the server changes it with the
// verified check code.
class NewPasswordWidget : public QWidget {
  Q_OBJECT

 public:
  explicit NewPasswordWidget(QWidget* parent = nullptr);

  void SetPhoneNumberAndCheckCode(const QString& phoneNumber, const QString& checkCode);

 signals:
  void ShowSetPasswordSuccessWidget();

 public slots:
  void onConfirmBtnClick();

 private:
  QString m_phoneNumber;
  QString m_checkCode;
  QLabel* m_txtTitle;
  QLabel* m_txtDescribe;
  QLineEdit* m_inputPasswordFirst;
  QLineEdit* m_inputPassworkSecond;
  QLabel* m_txtError;
  QPushButton* m_btnConfirm;
};
