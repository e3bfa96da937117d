#pragma once

#include "widgets/FramelessWidget.h"

class LoginDialog;
class MainPageTitleBar;
class MessageVerificationWidget;
class NewPasswordWidget;
class QStackedWidget;
class ResetPasswordWidget;
class ReturnLoginTitleBar;
class SetPasswordSuccessWidget;

// The login window (480 x 650, radius 12) that start-up shows: the login page
// and the four password reset pages in one stack, under the home title bar
// or, on the reset pages, the return title bar. Through the login page it
// builds every other window of the program.
class LoginFramelessWidget : public FramelessWidget {
 public:
  explicit LoginFramelessWidget(QWidget* parent = nullptr);

  // Content stack to the login page, title stack to the home title bar.
  void ShowLoginPage();
  void SetWindowVisible(bool visible);

  LoginDialog* GetLoginDialog() const { return m_loginPage; }

 private:
  void Connect();
  void FillStacks();

  MainPageTitleBar* m_homeTitleBar;
  LoginDialog* m_loginPage;
  QStackedWidget* m_contentStack;
  QStackedWidget* m_titleStack;
  ResetPasswordWidget* m_phonePage;
  MessageVerificationWidget* m_codePage;
  ReturnLoginTitleBar* m_returnTitleBar;
  NewPasswordWidget* m_newPasswordPage;
  SetPasswordSuccessWidget* m_successPage;
};
