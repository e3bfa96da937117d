#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The settings dialog's user tab: avatar, user name, password and logout.
// It only shows and asks; the settings dialog and the home page do the work.
class UserSettingWidget : public QWidget {
  Q_OBJECT

 public:
  explicit UserSettingWidget(QWidget* parent = nullptr);

  // Texts by language, then the signed-in user's name and avatar.
  void Refresh();

 signals:
  void imageModifyClicked();
  void userChangeClicked(QString userName);
  // The password is not kept after sign-in: the text is always empty and the
  // server checks the old password.
  void passwordModifyClicked(QString password);
  void logoutClicked();

 private:
  QLabel* m_imageUser;
  QPushButton* m_btnModify;
  QLabel* m_labUserNameTitle;
  QLabel* m_labUserName;
  QPushButton* m_btnModifyUserName;
  QLabel* m_labPasswordTitle;
  QPushButton* m_btnModifyPassword;
  QLabel* m_labAccountStatus;
  QPushButton* m_btnLogout;
};
