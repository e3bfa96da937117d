// The login window's pages and title bars, the agreement windows, the home
// window's background, the language switch, and screenshots of each window
// in both languages.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>

#include "IniSetting.h"
#include "app/net/tests/login/LoginTestUtil.h"
#include "net/LoginDialog.h"
#include "net/LoginFramelessWidget.h"
#include "net/MainPageDialog.h"
#include "net/MainPageFramelessWidget.h"
#include "net/MessageVerificationWidget.h"
#include "net/ReturnLoginPageButton.h"
#include "net/UserAgreementFramelessWidget.h"
#include "platform/ProcessLauncher.h"
#include "SessionStore.h"

namespace {

// Agreement windows are top-level windows and no child of the login window, so they are looked for
// among all of the application's. Hidden ones are left out, which makes a closed window disappear
// from the list even if its object still exists.
QList<UserAgreementFramelessWidget*> AgreementWindows() {
  QList<UserAgreementFramelessWidget*> list;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = dynamic_cast<UserAgreementFramelessWidget*>(widget); window && window->isVisible())
      list << window;
  return list;
}

// A stacked widget is the parent of its pages, so the stack is reached from the login page. With
// another widget put between the two, the cast would give null.
QStackedWidget* ContentStack(LoginFramelessWidget& window) {
  return qobject_cast<QStackedWidget*>(window.GetLoginDialog()->parentWidget());
}

// Works like ContentStack, starting from the title bar. The title bars sit in a stack of their
// own, which has to switch together with the pages.
QStackedWidget* TitleStack(LoginFramelessWidget& window) {
  return qobject_cast<QStackedWidget*>(window.findChild<QWidget*>("MainPageTitleBar")->parentWidget());
}

// Follows the way to the reset pages and back, checking after each click that the content and the
// title bar have changed together.
TEST(LoginWindows, OpensOnTheLoginPageAndComesBackFromTheResetPages) {
  IniSetting::SetLanguage(1);
  LoginFramelessWidget window;
  window.show();
  EXPECT_EQ(window.size(), QSize(480, 650));
  EXPECT_EQ(ContentStack(window)->currentWidget(), window.GetLoginDialog());
  QWidget* bar = TitleStack(window)->currentWidget();
  EXPECT_EQ(bar->objectName(), "MainPageTitleBar");
  EXPECT_TRUE(bar->findChild<QPushButton*>("btnMin")->isVisible());
  EXPECT_TRUE(bar->findChild<QPushButton*>("btnClose")->isVisible());

  QTest::mouseClick(window.GetLoginDialog()->findChild<QPushButton*>("btnForgetPassword"), Qt::LeftButton);
  EXPECT_EQ(ContentStack(window)->currentWidget()->objectName(), "ResetPasswordWidget");
  EXPECT_EQ(TitleStack(window)->currentWidget()->objectName(), "ReturnLoginTitleBar");
  QTest::mouseClick(window.findChild<ReturnLoginPageButton*>(), Qt::LeftButton);
  EXPECT_EQ(ContentStack(window)->currentWidget(), window.GetLoginDialog());
  EXPECT_EQ(TitleStack(window)->currentWidget()->objectName(), "MainPageTitleBar");
}

TEST(LoginWindows, EachAgreementClickOpensOneMoreReadOnlyWindow) {
  for (int language : {1, 0}) {
    IniSetting::SetLanguage(language);
    LoginFramelessWidget window;
    window.show();
    auto* link = window.GetLoginDialog()->findChild<QPushButton*>("btnUserAgreement");
    QTest::mouseClick(link, Qt::LeftButton);
    // The second click must open another window and not raise the first, hence the two windows
    // expected below.
    QTest::mouseClick(link, Qt::LeftButton);
    const QList<UserAgreementFramelessWidget*> windows = AgreementWindows();
    ASSERT_EQ(windows.size(), 2);
    for (UserAgreementFramelessWidget* agreement : windows) {
      EXPECT_EQ(agreement->findChild<QLabel*>("txtTitle")->text(),
                language == 1 ? "User Agreement" : QString::fromUtf8("用户协议"));
      auto* text = agreement->findChild<QTextEdit*>("textEdit");
      EXPECT_TRUE(text->isReadOnly());
      // This heading comes late in the text, so finding it shows that more than the beginning was
      // loaded. It is the Chinese text in both languages.
      EXPECT_TRUE(text->toPlainText().contains(QString::fromUtf8("八、其他条款")));
      agreement->close();
    }
    // Gives the event loop time to finish closing the windows before they are counted again.
    Pump(20);
    EXPECT_TRUE(AgreementWindows().isEmpty());
  }
}

// The bottom band of the home background differs by language.
TEST(LoginWindows, HomeBackgroundFollowsTheLanguage) {
  // Indexed by the language number, so band[0] is the Chinese picture and band[1] the English one.
  QColor band[2];
  for (int language : {0, 1}) {
    IniSetting::SetLanguage(language);
    MainPageFramelessWidget home;
    home.show();
    // The home window is 900 pixels high, so row 880 lies 20 pixels above its lower edge.
    band[language] = home.grab().toImage().pixelColor(20, 880);
  }
  // The margin of 20 keeps a small rendering difference from passing as a different picture.
  EXPECT_GT(band[1].red(), band[0].red() + 20);
  EXPECT_LT(band[1].green(), band[0].green());
}

// Keeps every call with its arguments, so a test can check the number of restarts as well as what
// was started.
class RecordingLauncher : public molvra::platform::ProcessLauncher {
 public:
  bool StartDetached(const QString& program, const QStringList& arguments, bool) override {
    calls.push_back({program, arguments});
    return true;
  }
  std::vector<std::pair<QString, QStringList>> calls;
};

// RestartProgram quits the event loop; a turn of the application's own loop
// clears that again for the tests that follow.
void ClearQuit() {
  // The quit is queued before the loop starts, since exec() would otherwise never return.
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  QCoreApplication::exec();
}

TEST(LoginWindows, LanguageRadioAsksThenRestartsOrRechecks) {
  struct Case {
    int language;
    const char* radio;
    bool confirm;
    bool asks;
    int languageAfter;
    const char* checkedAfter;
  };
  // From Chinese (0), choosing English and confirming stores 1. Cancelling stores nothing and must
  // move the check mark back to Chinese, although the click had already moved it. The last two
  // rows click the language in use: no box appears, so their confirm value has no effect.
  const std::vector<Case> cases = {
      {0, "radioEnglish", true, true, 1, "radioEnglish"},  {0, "radioEnglish", false, true, 0, "radioChinese"},
      {1, "radioChinese", true, true, 0, "radioChinese"},  {1, "radioChinese", false, true, 1, "radioEnglish"},
      {1, "radioEnglish", true, false, 1, "radioEnglish"}, {0, "radioChinese", true, false, 0, "radioChinese"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.language) + c.radio + (c.confirm ? " confirm" : " cancel"));
    IniSetting::SetLanguage(c.language);
    LoginFramelessWidget window;
    window.show();
    RecordingLauncher launcher;
    // Set before the click, so that a confirmed restart is recorded here and no second copy of the
    // test program starts.
    window.GetLoginDialog()->SetProcessLauncher(&launcher);
    {
      BoxAnswerer boxes(c.confirm);
      QTest::mouseClick(window.GetLoginDialog()->findChild<QRadioButton*>(c.radio), Qt::LeftButton);
      // The answerer looks every 5 ms, so 30 ms leave it several turns. In the rows without a
      // question this also gives an unwanted box time to show up.
      Pump(30);
      ASSERT_EQ(boxes.Seen().size(), c.asks ? 1u : 0u);
      if (c.asks) {
        EXPECT_EQ(boxes.Seen()[0].title, QString::fromUtf8("警告warning"));
        EXPECT_EQ(boxes.Seen()[0].content, QString::fromUtf8("软件将重启software will restart"));
      }
    }
    EXPECT_EQ(IniSetting::GetLanguage(), c.languageAfter);
    EXPECT_TRUE(window.GetLoginDialog()->findChild<QRadioButton*>(c.checkedAfter)->isChecked());
    // A restart needs both a question and a yes. A cancelled box or a click on the current
    // language must leave the launcher untouched.
    const bool restarted = c.asks && c.confirm;
    ASSERT_EQ(launcher.calls.size(), restarted ? 1u : 0u);
    if (restarted) {
      EXPECT_EQ(launcher.calls[0].first, QCoreApplication::applicationFilePath());
      EXPECT_EQ(launcher.calls[0].second, QCoreApplication::arguments().mid(1));
      // Needed only after a restart, as the other cases do not ask the application to quit.
      ClearQuit();
    }
  }
}

// Every picture the sign-in windows name is in the resources.
TEST(LoginWindows, EveryNamedPictureLoads) {
  QStringList names = {"logo.svg",
                       "username.svg",
                       "password.svg",
                       "imageOK.svg",
                       "loginBackground.png",
                       "mainPageBackground.png",
                       "mainPageBackground_en.png",
                       "userAgreementBackground.png"};
  // Four buttons with three states each add 12 names such as "btnClose_hover.svg" to the eight
  // above, 20 in all.
  for (const char* stem : {"btnMinBtn", "btnClose", "btnReturnArrow", "btnCloseBule"})
    for (const char* state : {"normal", "hover", "press"}) names << QString("%1_%2.svg").arg(stem, state);
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QImage image(":/images/" + name);
    // A missing file and one that cannot be decoded both give a null image. The size and pixel
    // checks below would mean nothing on it.
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 24);
    // Not blank: some pixel differs from the first.
    bool varies = false;
    // Looks at every second pixel in both directions and compares it with the top left one. Both
    // loops stop at the first difference, so only a blank picture is scanned to the end.
    for (int y = 0; y < image.height() && !varies; y += 2)
      for (int x = 0; x < image.width() && !varies; x += 2) varies = image.pixel(x, y) != image.pixel(0, 0);
    EXPECT_TRUE(varies);
  }
}

// Reads the colour at a point given in the child's own coordinates. SaveScreenshot leaves a margin
// of 20 pixels around the window, so the mapped point is moved by 20 both ways. Child point (6,
// 10) in a child at (100, 200) is read at (126, 230).
QColor At(const QImage& image, QWidget* window, QWidget* child, QPoint local) {
  return image.pixelColor(child->mapTo(window, local) + QPoint(20, 20));
}

// Each window of the sign-in in both languages, saved and checked for what
// the user must see.
TEST(LoginScreenshots, EveryWindowInBothLanguages) {
  for (int language : {1, 0}) {
    const QString suffix = language == 1 ? "_en" : "_zh";
    IniSetting::SetLanguage(language);
    IniSetting::SetUseHistoryType(1);
    LoginFramelessWidget window;
    window.show();
    // Lets the window finish its layout and painting before the picture is taken.
    Pump(50);
    LoginDialog* login = window.GetLoginDialog();
    const QImage loginShot(SaveScreenshot(window, "login_window" + suffix));
    // The window's 480 by 650 with 20 pixels added on each side.
    EXPECT_EQ(loginShot.size(), QSize(520, 690));
    // Round corners over the grey backdrop, the light background inside,
    // the white sign-in button with its text.
    EXPECT_EQ(loginShot.pixelColor(21, 21), QColor(120, 120, 120));
    EXPECT_GT(loginShot.pixelColor(40, 140).blue(), 200);
    auto* signIn = login->findChild<QPushButton*>("btnSignIn");
    // Taken 6 pixels from the left edge at half height, to stay off the centred text.
    EXPECT_EQ(At(loginShot, &window, signIn, QPoint(6, signIn->height() / 2)), QColor(Qt::white));
    EXPECT_EQ(signIn->text(), language == 1 ? "login" : QString::fromUtf8("登录"));
    EXPECT_TRUE(login->findChild<QWidget*>("imageLogo")->isVisible());
    EXPECT_TRUE(login->findChild<QWidget*>("chkAgree")->isVisible());

    // The pages are switched by index below and not reached by filling them in, so the phone
    // number has to be set by hand.
    window.findChild<MessageVerificationWidget*>()->SetPhoneNumber("13800000000");
    const char* pages[] = {"reset_account", "reset_code", "reset_new_password", "reset_success"};
    // Switching the content stack directly does not move the title bar along, and the back button
    // checked below is on the second bar.
    TitleStack(window)->setCurrentIndex(1);
    // The reset pages have the indexes 1 to 4, so the picture name for page i is pages[i - 1].
    for (int i = 1; i <= 4; ++i) {
      ContentStack(window)->setCurrentIndex(i);
      Pump(20);
      QWidget* page = ContentStack(window)->currentWidget();
      const QImage shot(SaveScreenshot(window, QString(pages[i - 1]) + suffix));
      QWidget* card = page->findChild<QWidget*>("frame");
      ASSERT_NE(card, nullptr);
      // The card is white, fits in the window and the back button shows.
      EXPECT_EQ(At(shot, &window, card, QPoint(30, card->height() / 2)), QColor(Qt::white));
      // The card must stay 8 pixels clear of both sides, between 8 and 472, and vertically between
      // 80 and the window's lower edge at 650.
      EXPECT_GE(card->mapTo(&window, QPoint(0, 0)).x(), 8);
      EXPECT_LE(card->mapTo(&window, QPoint(card->width(), 0)).x(), 480 - 8);
      EXPECT_GE(card->mapTo(&window, QPoint(0, 0)).y(), 80);
      EXPECT_LE(card->mapTo(&window, QPoint(0, card->height())).y(), 650);
      EXPECT_TRUE(window.findChild<ReturnLoginPageButton*>()->isVisible());
    }

    QTest::mouseClick(login->findChild<QPushButton*>("btnUserAgreement"), Qt::LeftButton);
    // Exactly one, because the window opened for the previous language was closed at the end of
    // its turn.
    ASSERT_EQ(AgreementWindows().size(), 1);
    UserAgreementFramelessWidget* agreement = AgreementWindows().first();
    Pump(50);
    const QImage agreementShot(SaveScreenshot(*agreement, "user_agreement" + suffix));
    EXPECT_EQ(agreementShot.size(), QSize(1320, 840));
    auto* text = agreement->findChild<QTextEdit*>("textEdit");
    EXPECT_TRUE(text->toPlainText().startsWith(QString::fromUtf8("Molvra 软件用户使用协议")));
    // Measured near the top right of the text field, away from where the lines begin. Lightness
    // runs to 255, so above 230 means an almost white ground.
    EXPECT_GT(At(agreementShot, agreement, text, QPoint(text->width() - 30, 10)).lightness(), 230);
    agreement->close();

    // Fills in only the name, without a server or a sign-in, as the greeting needs nothing more.
    SessionStore::GetInstance().SetUserInfo([] {
      UserInfo user;
      user.userName = "Demo Designer";
      return user;
    }());
    MainPageFramelessWidget* home = login->GetMainPage();
    // The home window already exists by now, so it has to be told to read the name again. The
    // session must be set before this call.
    home->GetMainPageDialog()->onUserIconRefresh();
    home->show();
    Pump(50);
    const QImage homeShot(SaveScreenshot(*home, "home_window" + suffix));
    EXPECT_EQ(homeShot.size(), QSize(1480, 940));
    auto* hello = home->GetMainPageDialog()->findChild<QLabel*>("txtWelcome");
    EXPECT_EQ(hello->text(), "hi Dr. Demo Designer");
    EXPECT_TRUE(hello->isVisible());
    EXPECT_TRUE(home->findChild<QWidget*>("MainPageTitleBar")->isVisible());
    // Hidden before the next language starts, so that no home window is left on screen from this
    // turn.
    home->hide();
  }
}

}  // namespace
