/*
 * Joins the login page and the password reset pages into one window by switching two stacks, one
 * for the content and one for the title bar. The pages do not know each other: each emits a
 * signal, and Connect turns it into a page change, passing the phone number and then the check
 * code along. The reset runs from phone number to code, new password and success, and
 * ShowLoginPage leads back from there or from the return title bar.
 */
#include "net/LoginFramelessWidget.h"

#include <QStackedWidget>

#include "net/LoginDialog.h"
#include "net/MainPageTitleBar.h"
#include "net/MessageVerificationWidget.h"
#include "net/NewPasswordWidget.h"
#include "net/ResetPasswordWidget.h"
#include "net/ReturnLoginTitleBar.h"
#include "net/SetPasswordSuccessWidget.h"
#include "net/UserAgreementFramelessWidget.h"

LoginFramelessWidget::LoginFramelessWidget(QWidget* parent)
    : FramelessWidget(parent),
      m_homeTitleBar(new MainPageTitleBar(this)),
      m_loginPage(new LoginDialog(nullptr)),
      m_contentStack(new QStackedWidget),
      m_titleStack(new QStackedWidget),
      m_phonePage(new ResetPasswordWidget(nullptr)),
      m_codePage(new MessageVerificationWidget(nullptr)),
      m_returnTitleBar(new ReturnLoginTitleBar(this)),
      m_newPasswordPage(new NewPasswordWidget(nullptr)),
      m_successPage(new SetPasswordSuccessWidget(nullptr)) {
  Connect();
  FillStacks();
  setObjectName("LoginFramelessWidget");
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("QWidget#LoginFramelessWidget{background-image:url(:/images/loginBackground.png);}");
  SetTitleBar(m_titleStack);
  SetContentWidget(m_contentStack);
  resize(480, 650);
  SetRoundedMask(12);
}

void LoginFramelessWidget::Connect() {
  // The logout signal connected next shows this same window again, so it must outlive its closing.
  connect(m_loginPage, &LoginDialog::CloseParentWidget, m_loginPage, [this] { close(); });
  connect(m_loginPage, &LoginDialog::triggerOnLoginWidgetVisible, m_loginPage,
          [this](bool visible) { SetWindowVisible(visible); });
  connect(m_loginPage, &LoginDialog::ClickBtnForgotPassword, m_loginPage, [this] {
    m_contentStack->setCurrentWidget(m_phonePage);
    // The title bar changes only on this step; the later reset pages keep the return bar until
    // ShowLoginPage.
    m_titleStack->setCurrentWidget(m_returnTitleBar);
  });
  connect(m_loginPage, &LoginDialog::ClickBtnUserAgreement, m_loginPage, [] {
    // Each click opens a new window without a parent, which deletes itself when closed.
    auto* agreement = new UserAgreementFramelessWidget(nullptr);
    agreement->setAttribute(Qt::WA_DeleteOnClose);
    agreement->show();
  });
  connect(m_phonePage, &ResetPasswordWidget::ShowMessageVerificationWidget, m_phonePage,
          [this](const QString& phoneNumber) {
            // The page gets its number before it is shown, so it never appears with the number of
            // an earlier try.
            m_codePage->SetPhoneNumber(phoneNumber);
            m_contentStack->setCurrentWidget(m_codePage);
          });
  connect(m_returnTitleBar, &ReturnLoginTitleBar::ReturnToLoginPage, m_returnTitleBar, [this] { ShowLoginPage(); });
  connect(m_codePage, &MessageVerificationWidget::ShowNewPasswordWidget, m_codePage,
          [this](const QString& phoneNumber, const QString& checkCode) {
            m_newPasswordPage->SetPhoneNumberAndCheckCode(phoneNumber, checkCode);
            m_contentStack->setCurrentWidget(m_newPasswordPage);
          });
  connect(m_newPasswordPage, &NewPasswordWidget::ShowSetPasswordSuccessWidget, m_newPasswordPage,
          [this] { m_contentStack->setCurrentWidget(m_successPage); });
  connect(m_successPage, &SetPasswordSuccessWidget::ReturnToLoginWidget, m_successPage, [this] { ShowLoginPage(); });
}

// The stacks become the parents of the pages. The home title bar and the login page must be added
// first, because ShowLoginPage selects both by index 0.
void LoginFramelessWidget::FillStacks() {
  m_titleStack->setFixedHeight(80);
  m_titleStack->addWidget(m_homeTitleBar);
  m_titleStack->addWidget(m_returnTitleBar);
  for (QWidget* page :
       std::initializer_list<QWidget*>{m_loginPage, m_phonePage, m_codePage, m_newPasswordPage, m_successPage})
    m_contentStack->addWidget(page);
}

void LoginFramelessWidget::ShowLoginPage() {
  m_contentStack->setCurrentIndex(0);
  m_titleStack->setCurrentIndex(0);
}

void LoginFramelessWidget::SetWindowVisible(bool visible) { setVisible(visible); }
