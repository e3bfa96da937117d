// The sign-in against the local case server: the main road in demo mode, the
// failures from scripted replies, and the logout.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "IniSetting.h"
#include "SessionStore.h"
#include "app/net/tests/login/LoginTestUtil.h"
#include "net/GenerateJson.h"
#include "net/LoginDialog.h"
#include "net/LoginFramelessWidget.h"
#include "net/MainPageDialog.h"
#include "net/MainPageFramelessWidget.h"
#include "net/NetworkRequestFrame.h"
#include "net/SqlModelCommon.h"

namespace {

// Gives each test a fresh, visible login window against the suite's demo server. The page belongs
// to the window, so m_page is valid only while m_window lives.
class LoginFlowTest : public DemoServerLoginSuite {
 protected:
  void SetUp() override {
    DemoServerLoginSuite::SetUp();
    // The token is static and may be left from an earlier test, which would make the later check
    // for a token pass without a sign-in.
    NetworkRequestFrame::ClearLoginToken();
    m_window = std::make_unique<LoginFramelessWidget>();
    m_window->show();
    m_page = m_window->GetLoginDialog();
  }
  void TearDown() override { m_window.reset(); }

  template <typename T>
  T* Find(const char* name) const {
    // Searches all levels below the page and gives null when no child has both the type and the
    // name.
    return m_page->findChild<T*>(name);
  }
  void Type(const QString& account, const QString& password) {
    Find<QLineEdit>("lineEditUsername")->setText(account);
    Find<QLineEdit>("lineEditPassword")->setText(password);
  }

  std::unique_ptr<LoginFramelessWidget> m_window;
  LoginDialog* m_page = nullptr;
};

TEST_F(LoginFlowTest, DemoAccountSignsInWithThreeCallsAndLogsOut) {
  // Unchecked here so that the choice can be found again as remLogin in the request body.
  Find<QCheckBox>("checkBox")->setChecked(false);
  Type("demo", "demo1234");
  const int before = Server().RequestLog().size();
  BoxAnswerer boxes;
  LogCapture log;
  // The click returns only after the requests have been answered, which is why the results can be
  // checked on the next lines without waiting.
  QTest::mouseClick(Find<QPushButton>("btnSignIn"), Qt::LeftButton);
  // Neither the password nor the token reaches the log.
  EXPECT_FALSE(log.Contains("demo1234"));
  EXPECT_FALSE(NetworkRequestFrame::GetLoginToken().isEmpty());
  EXPECT_FALSE(log.Contains(NetworkRequestFrame::GetLoginToken()));

  EXPECT_TRUE(boxes.Seen().empty()) << boxes.Contents().join("|").toStdString();
  // The comparison covers the order and the number of calls: the token first, then the user, then
  // the user's view with nothing in between.
  EXPECT_EQ(RequestsSince(Server(), before),
            QStringList({"POST /login/token", "GET /auth/sysUser", "GET /auth/sysUser/view"}));
  const QJsonObject body = QJsonDocument::fromJson(Server().RequestLog()[before]["body"].toString().toUtf8()).object();
  EXPECT_EQ(body["account"].toString(), "demo");
  EXPECT_TRUE(body.contains("password"));
  // Compared as a JSON value, so a missing key, which reads as undefined, would fail here instead
  // of passing as false.
  EXPECT_EQ(body["remLogin"], QJsonValue(false));

  SessionStore& session = SessionStore::GetInstance();
  EXPECT_EQ(session.GetUserInfo().userName, "Demo Designer");
  EXPECT_EQ(session.GetRoleId(), "5d1e0c3a9b7f4e2d8c6a1b0f3e9d7c5a");
  EXPECT_TRUE(session.HasPermission("newCaseBtn"));
  EXPECT_EQ(session.GetPermissions().size(), 13);
  EXPECT_TRUE(session.HasPermission("submitTPBtn"));
  EXPECT_FALSE(NetworkRequestFrame::GetLoginToken().isEmpty());

  MainPageFramelessWidget* home = m_page->GetMainPage();
  EXPECT_FALSE(m_window->isVisible());
  EXPECT_TRUE(home->isVisible());
  EXPECT_EQ(home->GetMainPageDialog()->findChild<QLabel*>("txtWelcome")->text(), "hi Dr. Demo Designer");
  // The button stays disabled while the home window is open, and the logout below has to enable it
  // again.
  EXPECT_FALSE(Find<QPushButton>("btnSignIn")->isEnabled());

  // A logout must empty the token, the user, the role and the permissions together and swap the
  // two windows back.
  home->GetMainPageDialog()->onUserLogout();
  EXPECT_TRUE(NetworkRequestFrame::GetLoginToken().isEmpty());
  EXPECT_TRUE(session.GetUserInfo().userName.isEmpty());
  EXPECT_TRUE(session.GetRoleId().isEmpty());
  EXPECT_TRUE(session.GetPermissions().isEmpty());
  EXPECT_TRUE(m_window->isVisible());
  EXPECT_FALSE(home->isVisible());
  ASSERT_TRUE(Find<QPushButton>("btnSignIn")->isEnabled());

  // The button works again: a second sign-in runs the three calls anew.
  const int again = Server().RequestLog().size();
  // Nothing is typed again, so the account and password fields must still be filled after the
  // logout. Empty fields would be refused before any call.
  QTest::mouseClick(Find<QPushButton>("btnSignIn"), Qt::LeftButton);
  EXPECT_EQ(RequestsSince(Server(), again).size(), 3);
  EXPECT_TRUE(home->isVisible());
}

// One failure row: what the page shows, in both languages, and what reached
// the server.
struct FailureRow {
  // Names the run in the failure trace and also selects the extra checks for "EmptyToken" and
  // "UserFails", so renaming a row can silently drop them.
  const char* name;
  QString account;
  QString password;
  int agreement;
  const char* script;  // null: the demo server of the suite
  // When this is empty, the expected text for both languages comes from GetErrorMessage(101012).
  QString english;
  QString chinese;
  // The exact calls in order. An empty list means the page refused the input itself.
  QStringList sent;
};

class LoginFailureTest : public ::testing::TestWithParam<FailureRow> {};

std::vector<FailureRow> FailureRows() {
  const QStringList nothing;
  const QStringList login = {"POST /login/token"};
  // With both fields empty the name is reported first. Three spaces count as a name and are sent
  // as they are. A dropped connection and a late answer give the same timeout text. The server's
  // own "bad" is not shown, as its code decides the text. A reply with code 0 still fails when its
  // token is empty, and "UserFails" gets a token but breaks at the second call.
  return {
      {"BothEmpty", "", "", 1, "[]", "username cannot be empty", QString::fromUtf8("用户名不能为空"), nothing},
      {"BlankName", "   ", "pw", 1, R"([{"method":"POST","path":"/login/token","body":{"code":101012,"msg":"x"}}])", "",
       "", login},
      {"EmptyPassword", "demo", "", 1, "[]", "password cannot be empty", QString::fromUtf8("密码不能为空"), nothing},
      {"NoAgreement", "demo", "pw", 0, "[]", "please review and agree to the user agreement",
       QString::fromUtf8("请查看并同意用户协议"), nothing},
      {"Dropped", "demo", "pw", 1, R"([{"method":"POST","path":"/login/token","drop":true}])",
       "login timed out, please check your network connection", QString::fromUtf8("登录超时，请确认网络链接"), login},
      {"TooSlow", "demo", "pw", 1, R"([{"method":"POST","path":"/login/token","delayMs":1500,"body":{"code":0}}])",
       "login timed out, please check your network connection", QString::fromUtf8("登录超时，请确认网络链接"), login},
      {"WrongPassword", "demo", "pw", 1,
       R"([{"method":"POST","path":"/login/token","body":{"code":101012,"msg":"bad"}}])", "", "", login},
      {"EmptyToken", "demo", "pw", 1,
       R"([{"method":"POST","path":"/login/token","body":{"code":0,"data":{"token":""}}}])", "login failed",
       QString::fromUtf8("登录失败"), login},
      {"UserFails",
       "demo",
       "pw",
       1,
       R"([{"method":"POST","path":"/login/token","body":{"code":0,"msg":"success","data":{"token":"tok-1"}}},
           {"method":"GET","path":"/auth/sysUser","status":500}])",
       "failed to initialize user",
       QString::fromUtf8("初始化用户失败"),
       {"POST /login/token", "GET /auth/sysUser"}},
  };
}

TEST(LoginFailureTable, EachFailureShowsItsWarningAndLeavesTheButtonUsable) {
  MakeDocumentsFolder();
  // Must lie below the 1500 ms delay of the "TooSlow" row, so that the request gives up before the
  // scripted answer arrives.
  NetworkRequestFrame::SetRequestTimeoutMs(800);
  // Nine rows in two languages make 18 runs, each with its own server and window, so no request
  // log or page state carries over.
  for (const FailureRow& row : FailureRows()) {
    for (int language : {1, 0}) {
      SCOPED_TRACE(std::string(row.name) + (language == 1 ? " en" : " zh"));
      IniSetting::SetLanguage(language);
      IniSetting::SetUseHistoryType(row.agreement);
      // The token and the user are shared by the whole process, so both are emptied before each
      // run.
      NetworkRequestFrame::ClearLoginToken();
      SessionStore::GetInstance().SetUserInfo(UserInfo());
      CaseServerProcess server;
      // The row's script is pasted in as the rule list, so "[]" gives a complete document with no
      // rules.
      ASSERT_TRUE(server.StartScripted(QByteArray(R"({"token":"tok-1","rules":)") + row.script + "}"))
          << server.LastError().toStdString();
      server.PointSettingsAtServer();
      LoginFramelessWidget window;
      window.show();
      LoginDialog* page = window.GetLoginDialog();
      page->findChild<QCheckBox*>("checkBox")->setChecked(true);
      page->findChild<QLineEdit*>("lineEditUsername")->setText(row.account);
      page->findChild<QLineEdit*>("lineEditPassword")->setText(row.password);
      auto* button = page->findChild<QPushButton*>("btnSignIn");
      {
        // The block ends this answerer before the "UserFails" branch makes its own, which then
        // records its boxes alone.
        BoxAnswerer boxes;
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_EQ(boxes.Seen()[0].title, language == 1 ? "warning" : QString::fromUtf8("警告"));
        // Server errors show exactly the request front's text for the code.
        const QString expected = row.english.isEmpty() ? GenerateJson::GetErrorMessage(101012)
                                 : language == 1       ? row.english
                                                       : row.chinese;
        EXPECT_EQ(boxes.Seen()[0].content, expected);
      }
      // Counted from 0, because this server has seen nothing but this run.
      EXPECT_EQ(RequestsSince(server, 0), row.sent);
      if (!row.sent.isEmpty()) {
        const QJsonObject body = QJsonDocument::fromJson(server.RequestLog()[0]["body"].toString().toUtf8()).object();
        // For "BlankName" this shows that the three spaces arrive untrimmed.
        EXPECT_EQ(body["account"].toString(), row.account);
      }
      EXPECT_TRUE(button->isEnabled());
      EXPECT_TRUE(window.isVisible());
      EXPECT_FALSE(window.GetLoginDialog()->GetMainPage()->isVisible());
      if (QByteArray(row.name) == "EmptyToken") {
        // Nothing of a token-less login is kept.
        EXPECT_TRUE(NetworkRequestFrame::GetLoginToken().isEmpty());
        // The token check alone would not show whether the account had already been saved.
        EXPECT_TRUE(SqlModelCommon::GetInstance().QueryAccountInfo("AccountInfo").isEmpty());
      }
      if (QByteArray(row.name) == "UserFails") {
        // The next click starts again with the token.
        BoxAnswerer boxes;
        // The failed run may have left a token behind. The retry must still begin with the login
        // call and not go straight to the user.
        const int before = server.RequestLog().size();
        QTest::mouseClick(button, Qt::LeftButton);
        const QStringList again = RequestsSince(server, before);
        ASSERT_FALSE(again.isEmpty());
        EXPECT_EQ(again.first(), "POST /login/token");
      }
      // The account table outlives the window, and the "EmptyToken" check needs it empty, so an
      // account saved by one run is removed before the next.
      SqlModelCommon::GetInstance().DeleteAccount("AccountInfo", {{"account", row.account}});
    }
  }
  // The limit is static, and 800 ms would otherwise hold for later tests too.
  NetworkRequestFrame::SetRequestTimeoutMs(60000);
}

}  // namespace
