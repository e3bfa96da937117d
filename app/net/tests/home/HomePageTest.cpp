/*
 * Drives the home page against the demo server: greeting and avatar, permissions, the lock on its
 * buttons, and the ways into the case list, the workbench and the settings. The fixture signs in
 * first, so the session store and the login token are filled before a page is built. Tests then
 * click buttons or emit the list's signals and watch openParent, closeParent, window visibility
 * and object lifetime. The logout test starts at the login window instead and follows the session
 * until it is emptied.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "IniSetting.h"
#include "MainWindow.h"
#include "MainWindowFramelessWindow.h"
#include "SharedHelpers.h"
#include "app/net/tests/home/HomeTestUtil.h"
#include "cases/PatientListFramelessWindow.h"
#include "cases/PatientListModel.h"
#include "cases/PatientListWidget.h"
#include "cases/RapidCaseCreationWidget.h"
#include "net/LoginDialog.h"
#include "net/LoginFramelessWidget.h"
#include "net/MainPageButton.h"
#include "net/MainPageDialog.h"
#include "net/MainPageFramelessWidget.h"
#include "net/SettingFramelessWidget.h"
#include "net/UserSettingWidget.h"

namespace {

// A label without a pixmap returns a null pointer here. The empty image then makes the size check
// fail instead of crashing the test.
QImage Shown(const QLabel* label) { return label->pixmap() ? label->pixmap()->toImage() : QImage(); }

// Built with RoundedPixmap from the resource picture, so the tests can compare whole images and
// not just sizes.
QImage DefaultAvatar() { return RoundedPixmap(QPixmap(":/images/patientLogo.png"), 50).toImage(); }

class HomePageTest : public DemoServerLoginSuite {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
  // session. TearDown still runs after it.
  void SetUp() override {
    DemoServerLoginSuite::SetUp();
    ASSERT_TRUE(SignIn("demo", "demo1234"));
  }
  void TearDown() override {
    // The token and the work folder are set through static calls and outlive the page, so both are
    // reset for the next test.
    NetworkRequestFrame::ClearLoginToken();
    IniSetting::SetWorkDir("Default");
  }
  static MainPageButton* Button(MainPageDialog& home, const char* name) {
    return home.findChild<MainPageButton*>(name);
  }
};

}  // namespace

TEST_F(HomePageTest, GreetingAndTheDefaultAvatarForAnEmptyFailedOrNonPictureIcon) {
  MainPageDialog home;
  auto* avatar = home.findChild<QLabel*>("imageUser");
  UserInfo user = SessionStore::GetInstance().GetUserInfo();
  // The three icons are no address, an address with no object behind it, and one that answers with
  // something other than a picture. The rest of the user is kept, since the greeting needs the
  // name.
  for (const QString& icon :
       {QString(), Server().BaseUrl() + "/no/such/object.png", Server().BaseUrl() + "/auth/sysUser"}) {
    user.userIcon = icon;
    SessionStore::GetInstance().SetUserInfo(user);
    home.onUserIconRefresh();
    EXPECT_EQ(home.findChild<QLabel*>("txtWelcome")->text(), "hi Dr. Demo Designer");
    EXPECT_EQ(Shown(avatar).size(), QSize(100, 100)) << icon.toStdString();
    EXPECT_EQ(Shown(avatar), DefaultAvatar()) << icon.toStdString();
  }
}

TEST_F(HomePageTest, WithoutTheNewCasePermissionOnlyTheListCanOpenTheCreationPage) {
  for (int language : kLanguages) {
    IniSetting::SetLanguage(language);
    SessionStore::GetInstance().SetPermissions({});
    MainPageDialog home;
    BoxAnswerer boxes;
    Button(home, "btnNewCase")->click();
    // Fatal on a wrong count, because the next checks index the first box.
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].title, language == 1 ? QString("warning") : QString::fromUtf8("警告"));
    EXPECT_EQ(boxes.Seen()[0].content,
              language == 1 ? QString("No access") : QString::fromUtf8("您没有权限进行此操作"));
    EXPECT_EQ(home.GetCreateCaseWidget(), nullptr);
    // The buttons come back after the lock.
    EXPECT_FALSE(Button(home, "btnPatientList")->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Button(home, "btnPatientList")->isEnabled(); }, 30000));

    home.ShowPatientList();
    PatientListWidget* list = home.GetPatientListWindow()->GetPatientListWidget();
    // The signal is emitted directly, as if the list had asked for the page. This route opens it
    // although the permissions are still empty.
    emit list->triggerOpenCreateCaseWidget("1024");
    ASSERT_NE(home.GetCreateCaseWidget(), nullptr);
    EXPECT_TRUE(home.GetCreateCaseWidget()->isVisible());
    // An id that is not a case id opens nothing more.
    RapidCaseCreationWidget* first = home.GetCreateCaseWidget();
    emit list->triggerOpenCreateCaseWidget("../1024");
    EXPECT_EQ(home.GetCreateCaseWidget(), first);
  }
}

TEST_F(HomePageTest, TheCaseListButtonIsLockedForTwoSeconds) {
  MainPageDialog home;
  QSignalSpy hidden(&home, &MainPageDialog::closeParent);
  QTest::mouseClick(Button(home, "btnPatientList"), Qt::LeftButton);
  // A QPointer turns null when its object is destroyed, which lets the end of the test see the old
  // window go without touching freed memory.
  QPointer<PatientListFramelessWindow> first = home.GetPatientListWindow();
  ASSERT_FALSE(first.isNull());
  // The lock starts once the list has opened, so a click right after it is ignored.
  QTest::mouseClick(Button(home, "btnPatientList"), Qt::LeftButton);
  EXPECT_EQ(home.GetPatientListWindow(), first.data());
  ASSERT_EQ(hidden.count(), 1);
  EXPECT_EQ(hidden[0][0].toBool(), false);
  // The lock runs for 2000 ms from the end of the list's opening.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Button(home, "btnPatientList")->isEnabled(); }, 30000));
  QTest::mouseClick(Button(home, "btnPatientList"), Qt::LeftButton);
  EXPECT_NE(home.GetPatientListWindow(), nullptr);
  // The window it replaces may go on the next pass of the event loop.
  EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 30000));
}

TEST_F(HomePageTest, BackHomeFromTheListTheListButtonOpensItAgainAtOnce) {
  MainPageDialog home;
  QSignalSpy back(&home, &MainPageDialog::openParent);
  for (const char* way : {"returnHomeBtn", "returnHomeLab"}) {
    SCOPED_TRACE(way);
    QTest::mouseClick(Button(home, "btnPatientList"), Qt::LeftButton);
    QPointer<PatientListFramelessWindow> first = home.GetPatientListWindow();
    ASSERT_FALSE(first.isNull());
    ASSERT_TRUE(first->isVisible());
    // The spy counts over both passes, and each pass goes home twice: once by the tested way and
    // once at its end. So the check compares with the count just before the click.
    const int backs = back.count();
    QTest::mouseClick(first->findChild<QWidget*>(way), Qt::LeftButton);
    ASSERT_EQ(back.count(), backs + 1);
    EXPECT_FALSE(first->isVisible());
    // Well inside the two seconds the buttons rest after a use.
    QTest::mouseClick(Button(home, "btnPatientList"), Qt::LeftButton);
    ASSERT_NE(home.GetPatientListWindow(), nullptr);
    // If the first window is already deleted, first.data() is null, and the comparison still holds
    // because the new window was just proved non-null.
    EXPECT_NE(home.GetPatientListWindow(), first.data());
    EXPECT_TRUE(home.GetPatientListWindow()->isVisible());
    EXPECT_GT(home.GetPatientListWindow()->GetPatientListWidget()->GetModel()->rowCount(), 0);
    QTest::mouseClick(home.GetPatientListWindow()->findChild<QWidget*>("returnHomeBtn"), Qt::LeftButton);
  }
}

TEST_F(HomePageTest, ACaseOpensFromItsFolderInTheWorkbench) {
  QTemporaryDir dir;
  struct Row {
    QString workDir;
    QString folder;
  };
  // "Default" and "/Molvra" both lead to the Molvra folder below the data folder, while the
  // absolute path of the temporary folder is used as it is. The case id is then appended.
  const Row rows[] = {{"Default", GetDataFolderPath() + "/Molvra/1024"},
                      {"/Molvra", GetDataFolderPath() + "/Molvra/1024"},
                      {dir.path(), dir.path() + "/1024"}};
  MainPageDialog home;
  BoxAnswerer boxes;
  for (const Row& row : rows) {
    ASSERT_TRUE(IniSetting::SetWorkDir(row.workDir));
    // A new capture for each row: the first two rows expect the same text, so the second must not
    // be satisfied by the line the first one logged.
    LogCapture log;
    home.openCaseByCaseID("1024");
    EXPECT_TRUE(log.Contains("casePath: " + row.folder + "/")) << row.workDir.toStdString();
    EXPECT_TRUE(home.GetMainWindowFrame()->isMaximized());
    EXPECT_TRUE(home.GetMainWindow()->isVisible());
    // Hidden again so that the visibility check of the next row proves a new opening.
    home.GetMainWindowFrame()->hide();
  }
}

// The list closes once it reported its case: a case the home page cannot
// open brings the home page back, or no window would be left.
TEST_F(HomePageTest, ACaseThatCannotOpenBringsTheHomePageBack) {
  MainPageDialog home;
  QSignalSpy back(&home, &MainPageDialog::openParent);
  // One id is empty and one climbs out of the folder. Each must send openParent once, which gives
  // the 2 checked after the loop.
  for (const char* id : {"", "../1024"}) {
    home.openCaseByCaseID(id);
    EXPECT_FALSE(home.GetMainWindowFrame()->isVisible()) << id;
  }
  EXPECT_EQ(back.size(), 2);
}

TEST_F(HomePageTest, OpeningTheSettingsAgainDeletesTheFirstDialog) {
  MainPageDialog home;
  // Set up before the click, because click() does not return until the modal dialog is closed.
  WhenModal([&] { home.GetSettingWidget()->findChild<QPushButton*>("btnClose")->click(); });
  Button(home, "btnSetting")->click();
  // Closing the dialog does not delete it; the page keeps it until the settings are opened again.
  QPointer<SettingFramelessWidget> first = home.GetSettingWidget();
  ASSERT_FALSE(first.isNull());
  // Locked: a second click opens nothing.
  Button(home, "btnSetting")->click();
  EXPECT_EQ(home.GetSettingWidget(), first.data());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Button(home, "btnSetting")->isEnabled(); }, 30000));
  OnModal<SettingFramelessWidget> close([](SettingFramelessWidget* dialog) {
    EXPECT_TRUE(dialog->findChild<QPushButton*>("btnUserSetting")->isChecked());
    dialog->findChild<QPushButton*>("btnClose")->click();
  });
  Button(home, "btnSetting")->click();
  EXPECT_TRUE(close.Seen());
  EXPECT_TRUE(first.isNull());
}

// Has no sign-in of its own in SetUp, because its test signs in through the login window.
class HomeLogoutTest : public DemoServerLoginSuite {};

TEST_F(HomeLogoutTest, LogoutFromTheSettingsClosesTheHomeWindowAndShowsTheLogin) {
  NetworkRequestFrame::ClearLoginToken();
  LoginFramelessWidget login;
  login.show();
  LoginDialog* page = login.GetLoginDialog();
  page->findChild<QCheckBox*>("checkBox")->setChecked(false);
  page->findChild<QLineEdit*>("lineEditUsername")->setText("demo");
  page->findChild<QLineEdit*>("lineEditPassword")->setText("demo1234");
  QTest::mouseClick(page->findChild<QPushButton*>("btnSignIn"), Qt::LeftButton);
  // Read without a wait: the sign-in must have finished and shown the home window by the time the
  // click returns.
  MainPageFramelessWidget* homeWindow = page->GetMainPage();
  ASSERT_TRUE(homeWindow->isVisible());
  MainPageDialog* home = homeWindow->GetMainPageDialog();
  OnModal<SettingFramelessWidget> logout(
      [](SettingFramelessWidget* dialog) { dialog->GetPage(0)->findChild<QPushButton*>("btnLogout")->click(); });
  home->findChild<MainPageButton*>("btnSetting")->click();
  EXPECT_TRUE(logout.Seen());
  // The whole logout has run inside the settings click, so windows, token, user and permissions
  // can be checked at once.
  EXPECT_FALSE(homeWindow->isVisible());
  EXPECT_TRUE(login.isVisible());
  EXPECT_TRUE(NetworkRequestFrame::GetLoginToken().isEmpty());
  EXPECT_TRUE(SessionStore::GetInstance().GetUserInfo().userName.isEmpty());
  EXPECT_TRUE(SessionStore::GetInstance().GetPermissions().isEmpty());
}
