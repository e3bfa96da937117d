/*
 * Renders the home page, the settings, the crop and input dialogs and the step bubble once per
 * language and saves a picture of each. Shot shows a window, writes the file and hands back a
 * rendered image, in which selected points are compared with known colours. The language is set
 * before the widgets of a pass are built, and each block destroys its windows before the next one
 * starts.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "IniSetting.h"
#include "app/net/tests/home/HomeTestUtil.h"
#include "net/ImageShowLabel.h"
#include "net/LanguageOptionFramelessWidget.h"
#include "net/LanguageOptionWidget.h"
#include "net/MainPageButton.h"
#include "net/MainPageDialog.h"
#include "net/ModifyImageFramelessWidget.h"
#include "net/ModifyImageWidget.h"
#include "net/ModifyPasswordFramelessWidget.h"
#include "net/ModifyUserNameFramelessWidget.h"
#include "net/PictureLoopDisplayWidget.h"
#include "net/SettingFramelessWidget.h"
#include "wizard/NavigateWidget.h"

namespace {

// Shows the window, saves its picture and returns it as the screen shows it.
QImage Shot(QWidget& window, const QString& name) {
  window.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Keeps the event loop running for 50 ms, so that layout and paint events still queued after the
  // exposure are handled before the picture is taken.
  QTest::qWait(50);
  const QString path = SaveScreenshot(window, name);
  EXPECT_TRUE(QFileInfo::exists(path));
  return RenderMasked(window);
}

bool Near(QColor a, QColor b, int tolerance = 6) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

TEST(HomeScreenshots, EveryPanelInBothLanguages) {
  QTemporaryDir dir;
  QImage photo(800, 600, QImage::Format_RGB32);
  // Colours change slowly across the photo, so a sample tells roughly where it came from. Red
  // reaches 60 + 799 / 8 = 159 and green 120 + 599 / 10 = 179, so no channel overflows.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) photo.setPixel(x, y, qRgb(60 + x / 8, 120 + y / 10, 170));
  const QString photoPath = dir.filePath("photo.png");
  ASSERT_TRUE(photo.save(photoPath));
  UserInfo user;
  user.userName = "Demo Designer";
  SessionStore::GetInstance().SetUserInfo(user);
  for (int language : kLanguages) {
    IniSetting::SetLanguage(language);
    const QString suffix = language == 1 ? "_en" : "_zh";
    {
      MainPageDialog home;
      home.resize(1280, 800);
      home.onUserIconRefresh();
      const QImage image = Shot(home, "home_page" + suffix);
      auto* button = home.findChild<MainPageButton*>("btnPatientList");
      // The card's fill under its icon, the banner beside the column.
      const QPoint inCard = button->mapTo(&home, QPoint(60, 90));
      EXPECT_TRUE(Near(image.pixel(inCard), QColor(204, 227, 238))) << QColor(image.pixel(inCard)).name().toStdString();
      auto* banner = home.GetPictureView();
      const QPoint inBanner = banner->mapTo(&home, QPoint(banner->width() / 2, 10));
      // The pixel near the page's corner stands for the bare background; a banner pixel close to
      // it would mean that no picture was drawn.
      EXPECT_FALSE(Near(image.pixel(inBanner), QColor(image.pixel(2, 2)))) << "the banner shows";
      EXPECT_EQ(home.findChild<QLabel*>("txtWelcome")->text(), "hi Dr. Demo Designer");
    }
    {
      SettingFramelessWidget settings;
      Shot(settings, "settings_user" + suffix);
      settings.findChild<QPushButton*>("btnSoftwareSetting")->click();
      const QImage software = Shot(settings, "settings_software" + suffix);
      EXPECT_EQ(software.size(), QSize(800, 550));
    }
    {
      ModifyImageFramelessWidget crop;
      ASSERT_TRUE(crop.GetImageWidget()->SetImage(photoPath));
      ASSERT_TRUE(crop.ResizeForImage(photoPath));
      const QImage image = Shot(crop, "crop_dialog" + suffix);
      // Outside the round frame the picture is dimmed, inside it is not.
      auto* label = crop.GetImageWidget()->GetImageLabel();
      // The 800 by 600 photo is shown at half size, so label point (37, 37) is photo point (74,
      // 74), and (300, 250) is (600, 500). That outer photo pixel is (135, 170, 170) with value
      // 170, so the dimmed one must stay below 130.
      const QPoint inside = label->mapTo(&crop, QPoint(37, 37));
      const QPoint outside = label->mapTo(&crop, QPoint(300, 250));
      EXPECT_TRUE(Near(image.pixel(inside), photo.pixel(74, 74), 12));
      EXPECT_LT(QColor(image.pixel(outside)).value(), QColor(photo.pixel(600, 500)).value() - 40);
    }
    {
      ModifyUserNameFramelessWidget name;
      Shot(name, "user_name_dialog" + suffix);
      ModifyPasswordFramelessWidget password;
      Shot(password, "password_dialog" + suffix);
      LanguageOptionFramelessWidget languageDialog;
      // Set by hand so that the picture shows the option matching the language of this pass.
      languageDialog.GetOptionWidget()->SetCurrentLanguage(language);
      Shot(languageDialog, "language_dialog" + suffix);
    }
    {
      NavigateWidget bubble;
      bubble.SetPrevStepButtonState(2);
      bubble.SetNextStepButtonState(0);
      bubble.SetPrevStepButtonText(language == 1 ? "previous" : QString::fromUtf8("上一步"));
      bubble.SetNextStepButtonText(language == 1 ? "next" : QString::fromUtf8("下一步"));
      bubble.SetHintText(language == 1 ? "Click the teeth that were marked wrongly, then choose their number."
                                       : QString::fromUtf8("点击标记错误的牙齿，然后选择正确的牙位号。"));
      const QImage image = Shot(bubble, "step_bubble" + suffix);
      EXPECT_EQ(QColor(image.pixel(bubble.NextButtonRect().topLeft() + QPoint(6, 6))), QColor(65, 134, 170));
      EXPECT_EQ(QColor(image.pixel(bubble.PrevButtonRect().topLeft() + QPoint(6, 6))), QColor(55, 82, 99));
    }
  }
  // The language setting outlives the test. The loop already ends on 1, and this line keeps that
  // true if the order of kLanguages changes.
  IniSetting::SetLanguage(1);
}
