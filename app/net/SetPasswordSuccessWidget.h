#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Last reset page: the password was changed; back to the sign-in.
class SetPasswordSuccessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SetPasswordSuccessWidget(QWidget* parent = nullptr);

 signals:
  void ReturnToLoginWidget();

 private:
  QLabel* m_imageOK;
  QLabel* m_txtTitle;
  QLabel* m_txtDescribe;
  QPushButton* m_btnSignIn;
};
