// The password reset against the local case server: refusals, the SMS code,
// the code boxes, the new password and the sign-in with it.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include "IniSetting.h"
#include "app/net/tests/login/LoginTestUtil.h"
#include "net/LoginDialog.h"
#include "net/LoginFramelessWidget.h"
#include "net/MainPageFramelessWidget.h"
#include "net/MessageVerificationWidget.h"
#include "net/NetworkRequestFrame.h"
#include "net/ResetPasswordWidget.h"
#include "net/ReturnLoginPageButton.h"

namespace {

// The boxes are numbered 0 to 5. Any other index gives a null pointer, which callers must not use.
QLineEdit* Box(QWidget* page, int i) { return page->findChild<QLineEdit*>(QString("inputNumber%1").arg(i)); }

// Empties all six boxes first, then types one character into each box from the left. A five
// character code leaves box 5 empty; a code of more than six would run past the last box.
void TypeCode(QWidget* page, const QString& code) {
  for (int i = 0; i < 6; ++i) Box(page, i)->clear();
  for (int i = 0; i < code.size(); ++i) QTest::keyClicks(Box(page, i), code.mid(i, 1));
}

// Takes the second field, split at spaces, of the last outbox line. An empty outbox gives an empty
// string, because value(1) returns a default when there is no such field; callers check the length
// before using the code.
QString LastCode(const CaseServerProcess& server) {
  const QList<QByteArray> lines = server.SmsOutbox().trimmed().split('\n');
  return lines.isEmpty() ? QString() : QString::fromUtf8(lines.last().split(' ').value(1));
}

class ResetPasswordTest : public DemoServerLoginSuite {};

// The request log is counted before and after each click. An equal count shows that the entry was
// refused in the page, before anything went to the server.
TEST_F(ResetPasswordTest, RefusesBadEntriesWithoutARequest) {
  ResetPasswordWidget page;
  struct Case {
    QString tel, account, message;
  };
  // The empty cases leave one field blank at a time, so each field is shown to be required. The
  // last two numbers would be fine without the country prefix or the spaces; neither is stripped
  // for the user.
  const std::vector<Case> cases = {
      {"", "demo", "the necessary information cannot be empty"},
      {"13800000000", "", "the necessary information cannot be empty"},
      {"+8613800000000", "demo", "the phone number format is incorrect"},
      {"138 0000 0000", "demo", "the phone number format is incorrect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tel.toStdString());
    page.findChild<QLineEdit*>("lineEdit")->setText(c.tel);
    page.findChild<QLineEdit*>("lineEditAccount")->setText(c.account);
    const int before = Server().RequestLog().size();
    // A new answerer in each round keeps Seen() to the boxes of that round, so the expected count
    // is one every time.
    BoxAnswerer boxes;
    page.ClickBtnConfirm();
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].title, "warning");
    EXPECT_EQ(boxes.Seen()[0].content, c.message);
    EXPECT_EQ(Server().RequestLog().size(), before);
  }
}

TEST_F(ResetPasswordTest, ResetsWithTheSmsCodeAndSignsInWithTheNewPassword) {
  // Declared first so that it covers the whole flow; the last loop searches it for the code and
  // the passwords.
  LogCapture log;
  LoginFramelessWidget window;
  window.show();
  LoginDialog* login = window.GetLoginDialog();
  // The login page sits in a stacked widget, and the reset pages appear in the same stack. After
  // each step currentWidget() tells which page the flow has reached, and the object name is
  // checked before its children are used.
  auto* content = qobject_cast<QStackedWidget*>(login->parentWidget());
  ASSERT_NE(content, nullptr);
  QTest::mouseClick(login->findChild<QPushButton*>("btnForgetPassword"), Qt::LeftButton);
  QWidget* phonePage = content->currentWidget();
  ASSERT_EQ(phonePage->objectName(), "ResetPasswordWidget");

  phonePage->findChild<QLineEdit*>("lineEdit")->setText("13800000000");
  phonePage->findChild<QLineEdit*>("lineEditAccount")->setText("demo");
  // The outbox may already hold messages from before, so lines are counted as a difference: one
  // click on confirm must add exactly one.
  const QByteArray outboxBefore = Server().SmsOutbox();
  QTest::mouseClick(phonePage->findChild<QPushButton*>("btnConfirm"), Qt::LeftButton);
  EXPECT_EQ(Server().SmsOutbox().count('\n') - outboxBefore.count('\n'), 1);
  const QString code = LastCode(Server());
  ASSERT_EQ(code.size(), 6);
  QWidget* codePage = content->currentWidget();
  ASSERT_EQ(codePage->objectName(), "MessageVerificationWidget");
  EXPECT_EQ(codePage->findChild<QLabel*>("txtPhoneNumber")->text(), "13800000000");

  // A wrong code: the page says so and stays.
  {
    // The code is not known beforehand and could be "000000" itself; in that case "111111" is
    // used, so the wrong code is wrong every time.
    const QString wrong = code == "000000" ? "111111" : "000000";
    BoxAnswerer boxes;
    int before = Server().RequestLog().size();
    // Five digits must not send anything. Typing all six then gives exactly one request, which
    // also shows that the clearing at the start of TypeCode sends none.
    TypeCode(codePage, wrong.left(5));
    EXPECT_EQ(Server().RequestLog().size(), before);
    TypeCode(codePage, wrong);
    EXPECT_EQ(RequestsSince(Server(), before), QStringList({"POST /auth/sysUser/getCheckCodeIsExist"}));
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].content, "verification code incorrect");
    EXPECT_EQ(content->currentWidget(), codePage);
  }
  TypeCode(codePage, code);
  QWidget* newPage = content->currentWidget();
  ASSERT_EQ(newPage->objectName(), "NewPasswordWidget");

  auto* first = newPage->findChild<QLineEdit*>("inputPasswordFirst");
  // findChild matches the object name letter by letter, so this spelling has to stay the same as
  // the one the widget carries.
  auto* second = newPage->findChild<QLineEdit*>("inputPassworkSecond");
  first->setText("fresh-pass-77");
  // The two entries differ in the last digit only. The page must show its error label and send
  // nothing.
  second->setText("fresh-pass-78");
  int before = Server().RequestLog().size();
  QTest::mouseClick(newPage->findChild<QPushButton*>("btnConfirm"), Qt::LeftButton);
  EXPECT_FALSE(newPage->findChild<QLabel*>("txtError")->isHidden());
  EXPECT_EQ(Server().RequestLog().size(), before);
  second->setText("fresh-pass-77");
  QTest::mouseClick(newPage->findChild<QPushButton*>("btnConfirm"), Qt::LeftButton);
  // The count in "before" was taken ahead of the first click and is not renewed. A list with just
  // the PUT therefore covers both clicks: the mismatch sent nothing, the matching pair one
  // request.
  EXPECT_EQ(RequestsSince(Server(), before), QStringList({"PUT /auth/sysUser/getPwdChangeUserPwd"}));
  QWidget* successPage = content->currentWidget();
  ASSERT_EQ(successPage->objectName(), "SetPasswordSuccessWidget");
  QTest::mouseClick(successPage->findChild<QPushButton*>("btnSignIn"), Qt::LeftButton);
  EXPECT_EQ(content->currentWidget(), login);
  EXPECT_TRUE(window.findChild<QWidget*>("MainPageTitleBar")->isVisible());

  login->findChild<QLineEdit*>("lineEditUsername")->setText("demo");
  login->findChild<QLineEdit*>("lineEditPassword")->setText("fresh-pass-77");
  BoxAnswerer boxes;
  QTest::mouseClick(login->findChild<QPushButton*>("btnSignIn"), Qt::LeftButton);
  EXPECT_TRUE(boxes.Seen().empty()) << boxes.Contents().join("|").toStdString();
  EXPECT_TRUE(login->GetMainPage()->isVisible());

  // "fresh-pass-78" never left the page, yet it is searched for as well: what a user types must
  // stay out of the log even when it is refused.
  for (const QString& secret : {code, QString("fresh-pass-77"), QString("fresh-pass-78")})
    EXPECT_FALSE(log.Contains(secret)) << secret.toStdString();
}

// The code boxes against a server that takes any code.
TEST(CodeBoxes, MoveOnClearAndSendAsTheUserTypes) {
  CaseServerProcess server;
  // The rule answers every check with code 0 and data true, whatever digits were sent. Each
  // completed check thus raises the accepted signal, and the spy can be used to count checks.
  ASSERT_TRUE(server.StartScripted(
      R"({"rules":[{"method":"POST","path":"/auth/sysUser/getCheckCodeIsExist","body":{"code":0,"data":true}}]})"));
  server.PointSettingsAtServer();
  MessageVerificationWidget page;
  page.show();
  page.SetPhoneNumber("13800000000");
  QSignalSpy accepted(&page, &MessageVerificationWidget::ShowNewPasswordWidget);

  // Six digits: one check, after the sixth.
  for (int i = 0; i < 6; ++i) {
    // Looked at before each key, the sixth included, so the log must still be empty with five
    // boxes filled.
    EXPECT_EQ(server.RequestLog().size(), 0) << i;
    QTest::keyClicks(Box(&page, i), QString::number(i + 1));
  }
  ASSERT_EQ(accepted.size(), 1);
  // The second signal argument carries the joined digits of the boxes, in box order.
  EXPECT_EQ(accepted[0][1].toString(), "123456");
  EXPECT_EQ(server.RequestLog().size(), 1);

  // Deleting the last digit sends the five that are left.
  QTest::keyClick(Box(&page, 5), Qt::Key_Backspace);
  ASSERT_EQ(accepted.size(), 2);
  EXPECT_EQ(accepted[1][1].toString(), "12345");

  // An edit in box 2 clears box 3 and moves there; 4 and 5 keep theirs.
  QTest::keyClicks(Box(&page, 5), "6");
  // Typing "6" again may raise the signal, so the count is taken after it and serves as the base
  // for the edit in box 2.
  const int checks = accepted.size();
  // End puts the cursor behind the digit; Backspace would otherwise have nothing to delete if the
  // cursor stood in front of it.
  QTest::keyClick(Box(&page, 2), Qt::Key_End);
  QTest::keyClick(Box(&page, 2), Qt::Key_Backspace);
  EXPECT_TRUE(Box(&page, 2)->text().isEmpty());
  EXPECT_TRUE(Box(&page, 3)->text().isEmpty());
  // The page's focusWidget() gives the child that last took the focus inside it, so this check
  // does not need the window to be the active one.
  EXPECT_EQ(page.focusWidget(), Box(&page, 3));
  EXPECT_EQ(Box(&page, 4)->text(), "5");
  EXPECT_EQ(Box(&page, 5)->text(), "6");
  // An edit in the middle sends no check, although box 5 is still filled.
  EXPECT_EQ(accepted.size(), checks);

  // A paste into box 0 keeps its first character and moves on.
  for (int i = 0; i < 6; ++i) Box(&page, i)->clear();
  // The clipboard holds six digits, but only "1" is kept. The rest is dropped, not spread over the
  // other boxes, so box 1 stays empty and merely gets the focus.
  QApplication::clipboard()->setText("123456");
  Box(&page, 0)->setFocus();
  Box(&page, 0)->paste();
  EXPECT_EQ(Box(&page, 0)->text(), "1");
  EXPECT_TRUE(Box(&page, 1)->text().isEmpty());
  EXPECT_EQ(page.focusWidget(), Box(&page, 1));
}

}  // namespace
