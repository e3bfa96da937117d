/*
 * Drives the settings widgets the way a user would, finding child widgets by object name, and
 * checks what comes out: the settings file, the requests at the case server, the messages shown
 * and the program started again. The settings file read through IniSetting is shared by the whole
 * run, so a test sets the values it depends on first, and tests that rewrite the raw file put the
 * old bytes back. Modal dialogs block in exec(), so the clicks meant for them are scheduled before
 * the call that opens them. The account tests also need a signed-in user on the demo server.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QJsonDocument>

#include "IniSetting.h"
#include "SharedHelpers.h"
#include "app/net/tests/home/HomeTestUtil.h"
#include "net/LanguageOptionFramelessWidget.h"
#include "net/LanguageOptionWidget.h"
#include "net/ModifyPasswordFramelessWidget.h"
#include "net/ModifyUserNameFramelessWidget.h"
#include "net/SettingFramelessWidget.h"
#include "net/SoftwareSettingWidget.h"
#include "net/SyncCommonMethod.h"
#include "net/UserSettingWidget.h"
#include "platform/ProcessLauncher.h"

namespace {

// Takes the place of the real process start, so a save that restarts the program starts nothing
// here. It keeps the arguments of the last call only, and m_starts tells whether there was a call
// at all. Returning true reports the start as done.
class RecordingLauncher : public molvra::platform::ProcessLauncher {
 public:
  bool StartDetached(const QString& program, const QStringList& arguments, bool) override {
    m_program = program;
    m_arguments = arguments;
    ++m_starts;
    return true;
  }
  QString m_program;
  QStringList m_arguments;
  int m_starts = 0;
};

// Runs one folder choice without a file dialog. The chooser is static, so it is installed just for
// this call and taken out again before the label is read. A refused choice shows as an unchanged
// label in the returned text.
QString Choose(SoftwareSettingWidget& page, const QString& answer) {
  SoftwareSettingWidget::SetFolderChooser([answer](QWidget*, const QString&, const QString&) { return answer; });
  page.onWorkDirChange();
  SoftwareSettingWidget::SetFolderChooser(nullptr);
  return page.findChild<QLabel*>("labWorkDir")->text();
}

}  // namespace

TEST(SoftwareSettings, WorkFolderRuleAndItsRawRoundTrip) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString d = dir.path();
  // Stored before the page is built, since the page fills its label on construction. The stored
  // word "Default" is shown as a real path, the "Molvra" folder below the data folder.
  ASSERT_TRUE(IniSetting::SetWorkDir("Default"));
  SoftwareSettingWidget page;
  EXPECT_EQ(page.findChild<QLabel*>("labWorkDir")->text(), GetDataFolderPath() + "/Molvra");
  struct Row {
    QString chosen;
    QString stored;  // empty: refused, the previous value stays
  };
  // A path without "/Molvra" in it gets that folder added: "/cases" becomes "/cases/Molvra", and
  // "/" becomes "/Molvra" with no double slash. "/Molvra/old" and "/MolvraX" are kept as chosen.
  // The comma, the at sign and the quotes are characters that an INI writer such as QSettings
  // would quote or escape, yet they must come back unchanged. Non-ASCII text, a line break and an
  // empty answer are refused.
  const Row rows[] = {
      {d + "/cases", d + "/cases/Molvra"},    {"/", "/Molvra"},
      {d + "/Molvra/old", d + "/Molvra/old"}, {d + "/MolvraX", d + "/MolvraX"},
      {d + "/a,b", d + "/a,b/Molvra"},        {d + "/@x", d + "/@x/Molvra"},
      {d + "/\"q\"", d + "/\"q\"/Molvra"},    {d + QString::fromUtf8("/病例"), QString()},
      {d + "/two\nlines", QString()},         {QString(), QString()},
  };
  // Starts as "Default" and follows the accepted rows. The three refused rows at the end therefore
  // all expect the folder stored by the row with the quotes.
  QString previous = IniSetting::GetWorkDir();
  for (const Row& row : rows) {
    const QString label = Choose(page, row.chosen);
    const QString expected = row.stored.isEmpty() ? previous : row.stored;
    EXPECT_EQ(IniSetting::GetWorkDir(), expected) << row.chosen.toStdString();
    if (!row.stored.isEmpty()) {
      EXPECT_EQ(label, row.stored);
      // "/Molvra" is the value that names the data folder's own "Molvra".
      const QString base = row.stored == "/Molvra" ? GetDataFolderPath() + "/Molvra" : row.stored;
      // For the "/" row the label says "/Molvra", but the case folder is still looked up below the
      // data folder, ending in "Molvra/1024". For the other accepted rows the case number simply
      // follows the stored path.
      EXPECT_EQ(SyncCommonMethod::GetCaseFolderPath("1024"), base + "/1024");
      previous = row.stored;
    }
  }
  // The other keys of the file are still read after the raw rewrites.
  IniSetting::SetPort(4321);
  EXPECT_EQ(IniSetting::GetPort(), 4321);
  // The file outlives this test, and the temporary folder just stored in it does not.
  ASSERT_TRUE(IniSetting::SetWorkDir("Default"));
}

// When the settings file cannot be rewritten, the page must show one error box and go on showing
// the folder that is still in force.
TEST(SoftwareSettings, AFailedWriteKeepsTheOldLabelAndTellsTheUser) {
  IniSetting::SetLanguage(1);
  ASSERT_TRUE(IniSetting::SetWorkDir("Default"));
  SoftwareSettingWidget page;
  const QString before = page.findChild<QLabel*>("labWorkDir")->text();
  // A settings file the writer refuses to read back (over its bound).
  const QString config = IniSetting::GetConfigFilePath();
  QFile file(config);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Read after "Default" was stored, so writing these bytes back later also brings that value
  // back.
  const QByteArray original = file.readAll();
  file.close();
  ASSERT_TRUE(file.open(QIODevice::Append));
  // Appends a single comment line of 2 MiB plus three bytes. The leading semicolon keeps it from
  // changing any key, so only the size of the file differs.
  file.write("\n;" + QByteArray(2 * 1024 * 1024, 'x') + "\n");
  file.close();
  // Has to exist before the choice is made, because the error box is modal and would otherwise
  // wait for a click that never comes.
  BoxAnswerer boxes;
  QTemporaryDir dir;
  Choose(page, dir.path());
  EXPECT_EQ(page.findChild<QLabel*>("labWorkDir")->text(), before);
  ASSERT_EQ(boxes.Seen().size(), 1u);
  EXPECT_EQ(boxes.Seen()[0].title, "error");
  // The bytes go back before the value is read, as the oversized file would still be in place for
  // this check and for later tests.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(original);
  file.close();
  EXPECT_EQ(IniSetting::GetWorkDir(), "Default");
}

TEST(LanguageOption, ClickWritesAtOnceCloseGivesZeroSaveRestartsWithoutTheProgramPath) {
  RecordingLauncher launcher;
  // The launcher pointer is static and not tied to one dialog, so it serves both dialogs below.
  LanguageOptionFramelessWidget::SetLauncher(&launcher);
  IniSetting::SetLanguage(0);
  {
    LanguageOptionFramelessWidget dialog;
    dialog.GetOptionWidget()->SetCurrentLanguage(1);
    // Shown checked, nothing written.
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("radioButtonEN")->isChecked());
    EXPECT_EQ(IniSetting::GetLanguage(), 0);
    // Runs once exec() has made the dialog modal. The language is checked before the dialog is
    // closed, which shows that the click itself writes it. Closing does not undo this: the second
    // dialog still finds language 1.
    WhenModal([&] {
      QTest::mouseClick(dialog.findChild<QRadioButton*>("radioButtonEN"), Qt::LeftButton);
      EXPECT_EQ(IniSetting::GetLanguage(), 1);
      dialog.slot_cancel_clicked();
    });
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_EQ(launcher.m_starts, 0);
  }
  {
    LanguageOptionFramelessWidget dialog;
    WhenModal([&] { dialog.findChild<QPushButton*>("btnSave")->click(); });
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_EQ(launcher.m_starts, 1);
    EXPECT_EQ(launcher.m_program, QCoreApplication::applicationFilePath());
    // The program path is passed separately, so the first entry of arguments(), the path again, is
    // cut off. Left in, it would reach the new process as an extra argument.
    EXPECT_EQ(launcher.m_arguments, QCoreApplication::arguments().mid(1));
    // Saving without a click leaves the file as it was.
    EXPECT_EQ(IniSetting::GetLanguage(), 1);
  }
  // The launcher is a local object, and the static pointer would dangle once this test returns.
  LanguageOptionFramelessWidget::SetLauncher(nullptr);
}

// Each test starts signed in as the demo user. The login token is static, so it is cleared
// afterwards and does not carry over into tests that expect no session.
class AccountDialogsTest : public DemoServerLoginSuite {
 protected:
  void SetUp() override {
    // The base class points the settings at the suite's server, which has to come before the
    // sign-in request. If the sign-in fails, GoogleTest skips the test body.
    DemoServerLoginSuite::SetUp();
    ASSERT_TRUE(SignIn("demo", "demo1234"));
  }
  void TearDown() override { NetworkRequestFrame::ClearLoginToken(); }
};

TEST_F(AccountDialogsTest, UserNamesAreCheckedBeforeOneRequestCarriesTheUsersId) {
  for (int language : kLanguages) {
    IniSetting::SetLanguage(language);
    struct Row {
      QString name;
      const char* message;  // empty: sent
    };
    const bool en = language == 1;
    const QString format = en ? "user name format is incorrect, only letters, numbers and underscores are allowed"
                              : QString::fromUtf8("用户名格式不正确，只能包含字母数字和下划线");
    // A null message stands for the format text. Three letters are too short and seventeen too
    // long, and a space is refused in front as well as inside, so the name is not trimmed first.
    // The name saved further down, "ab_-1", shows that five characters with a hyphen pass.
    const Row rows[] = {{"", en ? "user name cannot be empty" : "用户名不能为空"},
                        {"abc", nullptr},
                        {"abcdefghijklmnopq", nullptr},
                        {" abcd", nullptr},
                        {"ab cd", nullptr}};
    for (const Row& row : rows) {
      ModifyUserNameFramelessWidget dialog;
      BoxAnswerer boxes;
      const int before = Server().RequestLog().size();
      dialog.findChild<QLineEdit*>("txtUserName")->setText(row.name);
      dialog.findChild<QPushButton*>("btnSave")->click();
      ASSERT_EQ(boxes.Seen().size(), 1u) << row.name.toStdString();
      EXPECT_EQ(boxes.Seen()[0].content, row.message ? QString::fromUtf8(row.message) : format);
      EXPECT_EQ(boxes.Seen()[0].title, en ? QString("error") : QString::fromUtf8("错误"));
      // The refusal comes from the dialog itself, before anything is sent.
      EXPECT_TRUE(RequestsSince(Server(), before).isEmpty());
    }
  }
  IniSetting::SetLanguage(1);
  ModifyUserNameFramelessWidget dialog;
  const int before = Server().RequestLog().size();
  // A good name closes the dialog with result 1, so this click has to happen inside exec().
  WhenModal([&] {
    dialog.findChild<QLineEdit*>("txtUserName")->setText("ab_-1");
    dialog.findChild<QPushButton*>("btnSave")->click();
  });
  EXPECT_EQ(dialog.exec(), 1);
  EXPECT_EQ(RequestsSince(Server(), before), QStringList({"PUT /auth/sysUser/modifyUserName"}));
  // The log length taken earlier is the index of the first new request. The log keeps the body as
  // text, so it is parsed a second time.
  const QJsonObject body = QJsonDocument::fromJson(Server().RequestLog()[before]["body"].toString().toUtf8()).object();
  EXPECT_EQ(body["userName"].toString(), "ab_-1");
  EXPECT_EQ(body["id"].toInt(), SessionStore::GetInstance().GetUserInfo().id);

  // The settings dialog reloads the user and its page shows the new name.
  SettingFramelessWidget settings;
  QSignalSpy refreshed(&settings, &SettingFramelessWidget::triggerOnUserIconRefresh);
  // Set up before the button is clicked, because the click opens the rename dialog modally and
  // returns only when that is closed.
  OnModal<ModifyUserNameFramelessWidget> rename([](ModifyUserNameFramelessWidget* d) {
    d->findChild<QLineEdit*>("txtUserName")->setText("Demo_Designer");
    d->findChild<QPushButton*>("btnSave")->click();
  });
  settings.GetPage(0)->findChild<QPushButton*>("btnModifyUserName")->click();
  EXPECT_EQ(refreshed.count(), 1);
  EXPECT_EQ(settings.GetPage(0)->findChild<QLabel*>("labUserName")->text(), "Demo_Designer");
  EXPECT_EQ(SessionStore::GetInstance().GetUserInfo().userName, "Demo_Designer");
}

TEST_F(AccountDialogsTest, PasswordChecksThenChangeLogsOutAndAFailureDoesNot) {
  for (int language : kLanguages) {
    IniSetting::SetLanguage(language);
    const bool en = language == 1;
    struct Row {
      const char *oldPass, *newPass, *verify;
      QString message;
    };
    const QString empty = en ? "password can not be empty" : QString::fromUtf8("密码不能为空");
    const QString mismatch =
        en ? "new passwords do not match,please re-enter." : QString::fromUtf8("新密码两次输入不同，请重新输入");
    // Each field is left blank in turn and gives the same message. The last pair differs only in
    // the case of its final letter, so the comparison must respect case.
    const Row rows[] = {{"", "n3wPass", "n3wPass", empty},
                        {"demo1234", "", "n3wPass", empty},
                        {"demo1234", "n3wPass", "", empty},
                        {"demo1234", "n3wPass", "n3wPasS", mismatch}};
    for (const Row& row : rows) {
      ModifyPasswordFramelessWidget dialog;
      BoxAnswerer boxes;
      const int before = Server().RequestLog().size();
      dialog.findChild<QLineEdit*>("txtOldPass")->setText(row.oldPass);
      dialog.findChild<QLineEdit*>("txtNewPass")->setText(row.newPass);
      dialog.findChild<QLineEdit*>("txtNewVerify")->setText(row.verify);
      dialog.findChild<QPushButton*>("btnSave")->click();
      ASSERT_EQ(boxes.Seen().size(), 1u);
      EXPECT_EQ(boxes.Seen()[0].content, row.message);
      EXPECT_TRUE(RequestsSince(Server(), before).isEmpty());
    }
  }
  IniSetting::SetLanguage(1);
  // Runs a whole password change through the settings dialog: its button opens the password
  // dialog, which fills itself in and saves. Returns the result of the settings dialog and the
  // texts of the boxes shown, and checks that neither password was logged.
  const auto change = [&](const char* oldPass, const char* newPass) {
    SettingFramelessWidget settings;
    BoxAnswerer boxes;
    LogCapture log;
    OnModal<ModifyPasswordFramelessWidget> fill([&](ModifyPasswordFramelessWidget* d) {
      d->findChild<QLineEdit*>("txtOldPass")->setText(oldPass);
      d->findChild<QLineEdit*>("txtNewPass")->setText(newPass);
      d->findChild<QLineEdit*>("txtNewVerify")->setText(newPass);
      d->findChild<QPushButton*>("btnSave")->click();
    });
    WhenModal([&] { settings.GetPage(0)->findChild<QPushButton*>("btnModifyPassword")->click(); });
    // Without a logout nothing would end exec(). The timer belongs to the dialog, so it dies with
    // it when a logout closes the dialog earlier.
    QTimer::singleShot(3000, &settings, [&] { settings.done(0); });  // no logout came
    const int result = settings.exec();
    EXPECT_FALSE(log.Contains(newPass));
    EXPECT_FALSE(log.Contains(oldPass));
    return std::make_pair(result, boxes.Contents());
  };
  // The result 0 comes from the timer, so this call takes about three seconds: a failed change
  // leaves the settings dialog open.
  const auto failed = change("wrong-old", "n3wPass1");
  EXPECT_EQ(failed.first, 0);
  EXPECT_EQ(failed.second, QStringList({"change password failed"}));
  // Here the logout closes the settings dialog with 1 before the timer fires.
  const auto changed = change("demo1234", "n3wPass1");
  EXPECT_EQ(changed.first, 1);
  EXPECT_EQ(changed.second, QStringList({"password changed successfully,log out"}));
  // The new password signs in; back to the suite's password.
  ASSERT_TRUE(SignIn("demo", "n3wPass1"));
  // The new password goes before the old one in this call. The server serves the whole suite, and
  // the next SetUp signs in with the first password.
  const QByteArray back =
      GenerateJson::BuildPasswordJson(SessionStore::GetInstance().GetUserInfo(), "demo1234", "n3wPass1");
  ASSERT_TRUE(NetworkRequestFrame::GetInstance()->Request(ServerApi::kModifyUserPwd, REQUEST_PUT, back));
}

// The dialog is run twice on the same object: closing ends it with 0 and logging out with 1, which
// is how a caller tells the two apart.
TEST(SettingDialog, TabsLogoutAndClose) {
  for (int language : kLanguages) {
    IniSetting::SetLanguage(language);
    SettingFramelessWidget settings;
    EXPECT_EQ(settings.size(), QSize(800, 550));
    auto* user = settings.findChild<QPushButton*>("btnUserSetting");
    auto* software = settings.findChild<QPushButton*>("btnSoftwareSetting");
    EXPECT_EQ(user->text(), language == 1 ? QString("user setting") : QString::fromUtf8("用户设置"));
    auto* stack = settings.findChild<QStackedWidget*>();
    EXPECT_TRUE(user->isChecked());
    software->click();
    EXPECT_EQ(stack->currentWidget(), settings.GetPage(1));
    EXPECT_FALSE(user->isChecked());
    // The tab already selected: both unchecked, the page stays.
    software->click();
    EXPECT_FALSE(software->isChecked());
    EXPECT_FALSE(user->isChecked());
    EXPECT_EQ(stack->currentWidget(), settings.GetPage(1));
    // Only 0 and 1 are pages, and an index past them gives null.
    EXPECT_EQ(settings.GetPage(2), nullptr);
    WhenModal([&] { settings.findChild<QPushButton*>("btnClose")->click(); });
    EXPECT_EQ(settings.exec(), 0);
    WhenModal([&] { settings.GetPage(0)->findChild<QPushButton*>("btnLogout")->click(); });
    EXPECT_EQ(settings.exec(), 1);
  }
}

// Writes whole settings files and compares the bytes after SetWorkDir, which a check through the
// reader alone could not do.
TEST(WorkDirFile, TheLineTheReaderReadsIsRewrittenAndTheRestKeptByteForByte) {
  const QString config = IniSetting::GetConfigFilePath();
  QFile file(config);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray original = file.readAll();
  file.close();
  struct Row {
    QByteArray before;
    QString workDir;
    QByteArray after;
  };
  // In the first row the key stands under another section and is changed there, not added to
  // [Setting], and CRLF line ends become LF. In the second the key is missing and goes after the
  // last entry of [Setting], before the blank line. In the third the section is missing too and is
  // added at the end after a blank line.
  const Row rows[] = {
      {"[Other]\r\nworkDir=E:/old\r\n[Setting]\r\nport=80\r\n", "/x/a,b",
       "[Other]\nworkDir=/x/a,b\n[Setting]\nport=80\n"},
      {"[Setting]\nport=80\n\n[Net]\nhost=h\n", "/x/@y", "[Setting]\nport=80\nworkDir=/x/@y\n\n[Net]\nhost=h\n"},
      {"[Net]\nhost=h\n", "Default", "[Net]\nhost=h\n\n[Setting]\nworkDir=Default\n"},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(row.before);
    file.close();
    ASSERT_TRUE(IniSetting::SetWorkDir(row.workDir));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), row.after);
    file.close();
    // Reading back closes the circle: "/x/a,b" must come out as one string with its comma, not as
    // a list.
    EXPECT_EQ(IniSetting::GetWorkDir(), row.workDir);
  }
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(original);
  file.close();
}
