#pragma once

#include <QDialog>
#include <QMetaObject>

class MainPageFramelessWidget;
class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace molvra::platform {
class ProcessLauncher;
}

// The sign-in page of the login window: account, password, keep-password,
// language and agreement consent. Its constructor creates the home window
// (and through it every other window), hidden until a sign-in succeeds.
class LoginDialog : public QDialog {
  Q_OBJECT

 public:
  explicit LoginDialog(QWidget* parent = nullptr);
  ~LoginDialog() override;

  MainPageFramelessWidget* GetMainPage() const { return m_mainPage; }
  // The launcher of the restart after a language change; null: the system's.
  void SetProcessLauncher(molvra::platform::ProcessLauncher* launcher) { m_launcher = launcher; }

  void LoadStoredAccount();
  bool ValidateInput();
  void SetLoginEnabled(bool enabled);
  void SaveAccount(const QString& account, const QString& password, const QString& token);
  bool FetchPermissions();

 signals:
  void CloseParentWidget();
  void ClickBtnForgotPassword();
  void ClickBtnUserAgreement();
  void triggerOnLoginWidgetVisible(bool visible);

 public slots:
  void Login();
  void removeStorage(int status);
  void switchToChinese();
  void switchToEnglish();
  void onCheckBoxStateChanged(int state);

 private:
  // Construction, in the order it runs: the form needs the language, the
  // connections need the form, the stored account needs the connections
  // (its check of the box must not delete what it just loaded).
  void BuildForm();
  void BuildOptionRows(QVBoxLayout* column, bool chinese);
  QFrame* BuildField(const char* frameName, const char* imageName, const char* image, QLineEdit* edit);
  void ApplyTexts(bool chinese);
  void Connect();
  // Asks before the restart; false when the user cancelled.
  bool ConfirmRestart(int language);
  void ShowFailure(const QString& content);

  MainPageFramelessWidget* m_mainPage;
  molvra::platform::ProcessLauncher* m_launcher = nullptr;
  QMetaObject::Connection m_returnConnection;

  QLabel* m_imageLogo = nullptr;
  QLabel* m_txtUserLogin = nullptr;
  QLabel* m_labelLanguage = nullptr;
  QRadioButton* m_radioChinese = nullptr;
  QRadioButton* m_radioEnglish = nullptr;
  QLineEdit* m_lineEditUsername = nullptr;
  QLineEdit* m_lineEditPassword = nullptr;
  QCheckBox* m_checkBox = nullptr;
  QPushButton* m_btnForgetPassword = nullptr;
  QPushButton* m_btnSignIn = nullptr;
  QCheckBox* m_chkAgree = nullptr;
  QLabel* m_txtAgree = nullptr;
  QPushButton* m_btnUserAgreement = nullptr;
  QLabel* m_imageCompany = nullptr;
  QLabel* m_txtCopyright = nullptr;
};
