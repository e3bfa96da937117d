/*
 * Drives a change of avatar from choosing a picture to the new image on the pages, against a local
 * case server. Start() brings the server up and signs in, so each fixture test calls it first;
 * Picture() makes a photo, and ChooseAndCrop() feeds it to the user page through a replaced file
 * chooser and clicks save in the crop dialog. The results are read from the message boxes, the
 * server's request log, the picture folder and the labels. The chooser and the login token are
 * shared by the whole process, so TearDown() clears both.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "IniSetting.h"
#include "SharedHelpers.h"
#include "app/net/tests/home/HomeTestUtil.h"
#include "net/MainPageButton.h"
#include "net/MainPageDialog.h"
#include "net/ModifyImageFramelessWidget.h"
#include "net/SettingFramelessWidget.h"
#include "net/UserSettingWidget.h"

namespace {

// A file that cannot be opened gives the same empty array as an empty one.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns a null image when the label or its pixmap is absent. Two null images compare equal, so
// an equality check between pages needs a second check that something is shown.
QImage Shown(QWidget* page) {
  const QLabel* label = page->findChild<QLabel*>("imageUser");
  return label && label->pixmap() ? label->pixmap()->toImage() : QImage();
}

// A store-mode server with one user ("sync"), signed in; the picture the
// chooser gives lies in its own folder.
class AvatarTest : public ::testing::Test {
 protected:
  // The order matters: the store is written before the server reads it, and the settings must
  // point at the running server before the sign-in. A failed ASSERT here leaves only this
  // function, not the calling test.
  void Start(const QByteArray& script = QByteArray()) {
    ASSERT_TRUE(store_.isValid() && pictures_.isValid());
    ASSERT_TRUE(WriteSyncStore(store_.path(), {}));
    ASSERT_TRUE(server_.StartStore(store_.path(), script)) << server_.LastError().toStdString();
    server_.PointSettingsAtServer();
    IniSetting::SetLanguage(1);
    ASSERT_TRUE(SignIn("sync", "sync-pw"));
  }
  void TearDown() override {
    SettingFramelessWidget::SetFileChooser(nullptr);
    NetworkRequestFrame::ClearLoginToken();
  }
  QString Picture(const QString& name) {
    QImage photo(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) photo.setPixel(x, y, qRgb(x % 200, y % 200, 90));
    const QString path = pictures_.filePath(name);
    // EXPECT is used because ASSERT cannot return from a function that yields a value.
    EXPECT_TRUE(photo.save(path));
    return path;
  }
  // Chooses `path` from the user page and saves the crop when a crop dialog
  // shows; true when one showed.
  bool ChooseAndCrop(SettingFramelessWidget& settings, const QString& path) {
    SettingFramelessWidget::SetFileChooser(
        [path](QWidget*, const QString&, const QString&, const QString&) { return path; });
    // The watcher is set up before the click, since the crop dialog opens and closes within it;
    // Seen() is read as soon as the click returns.
    OnModal<ModifyImageFramelessWidget> save(
        [](ModifyImageFramelessWidget* crop) { crop->findChild<QPushButton*>("btnSaveImage")->click(); });
    settings.GetPage(0)->findChild<QPushButton*>("btnModify")->click();
    return save.Seen();
  }
  QStringList Requests(int from) const { return RequestsSince(server_, from); }

  QTemporaryDir store_;
  QTemporaryDir pictures_;
  // Declared last, so it is destroyed before the folders.
  CaseServerProcess server_;
};

}  // namespace

// my.photo.png becomes my_<date>.photo.png, so what follows the first dot counts as the suffix. A
// name without a dot gets the date at its end.
TEST(AvatarName, DateGoesAfterTheNameUpToTheFirstDot) {
  const QString date = QDate::currentDate().toString("yyyyMMdd");
  EXPECT_EQ(SettingFramelessWidget::CroppedFileName("/p/photo.jpg"), "photo_" + date + ".jpg");
  EXPECT_EQ(SettingFramelessWidget::CroppedFileName("/p/my.photo.png"), "my_" + date + ".photo.png");
  EXPECT_EQ(SettingFramelessWidget::CroppedFileName("/p/plain"), "plain_" + date);
}

TEST_F(AvatarTest, CropSavedBesideThePictureUploadedRegisteredAndShown) {
  Start();
  const QString photo = Picture("photo.jpg");
  const QByteArray chosenBytes = FileBytes(photo);
  MainPageDialog home;
  home.onUserIconRefresh();
  const QImage before = Shown(&home);
  SettingFramelessWidget settings;
  QObject::connect(&settings, &SettingFramelessWidget::triggerOnUserIconRefresh, &home,
                   &MainPageDialog::onUserIconRefresh);
  QSignalSpy refreshed(&settings, &SettingFramelessWidget::triggerOnUserIconRefresh);
  // The log already holds the sign-in; counting from here leaves only the requests of this change.
  const int from = server_.RequestLog().size();
  ASSERT_TRUE(ChooseAndCrop(settings, photo));
  // The signal comes only after the upload and the registration have gone through, so the checks
  // below can read the finished state.
  ASSERT_TRUE(refreshed.wait(30000));

  const QString date = QDate::currentDate().toString("yyyyMMdd");
  const QString saved = pictures_.filePath("photo_" + date + ".jpg");
  QImage cropped;
  ASSERT_TRUE(cropped.load(saved));
  EXPECT_EQ(cropped.size(), QSize(100, 100));
  // The crop goes to a file of its own, and the chosen picture must not change by a byte.
  EXPECT_EQ(FileBytes(photo), chosenBytes);
  const QStringList calls = Requests(from);
  const QRegularExpression put("^PUT /auth/sysUser/modifyUserIcon/photo_" + date + "\\.jpg-0-[0-9a-f-]+$");
  const int at = calls.indexOf(put);
  ASSERT_GE(at, 0) << calls.join(" | ").toStdString();
  // The user data is fetched again right after the registration, which is how the session learns
  // the new icon. value() gives an empty string past the end of the list, so a missing call fails
  // the check without a crash.
  EXPECT_EQ(calls.value(at + 1), "GET /auth/sysUser");
  EXPECT_FALSE(SessionStore::GetInstance().GetUserInfo().userIcon.isEmpty());
  // The new avatar on the user page, the software page and the home page.
  const QImage expected = RoundedPixmap(QPixmap::fromImage(cropped), 80).toImage();
  EXPECT_NE(Shown(settings.GetPage(0)), RoundedPixmap(QPixmap(":/images/patientLogo.png"), 80).toImage());
  EXPECT_EQ(Shown(settings.GetPage(0)).size(), expected.size());
  EXPECT_EQ(Shown(settings.GetPage(1)), Shown(settings.GetPage(0)));
  EXPECT_NE(Shown(&home), before);

  // The same picture again the same day: the one saved file is overwritten.
  ASSERT_TRUE(ChooseAndCrop(settings, photo));
  ASSERT_TRUE(refreshed.wait(30000));
  // The two files are the chosen photo and one dated crop; a second crop would make it three.
  EXPECT_EQ(QDir(pictures_.path()).entryList(QDir::Files).size(), 2);
}

// The server turns down one upload with 401. The failure arrives later, hence the wait for a box,
// and the icon must not be registered for an object that was never stored.
TEST_F(AvatarTest, ARefusedUploadIsReportedAndTheServerIsNotTold) {
  Start(
      R"({"rules": [{"method": "POST", "path": "/objects/upload", "status": 401, "body": {"error": "no"}, "times": 1}]})");
  SettingFramelessWidget settings;
  BoxAnswerer boxes;
  const int from = server_.RequestLog().size();
  ASSERT_TRUE(ChooseAndCrop(settings, Picture("photo.png")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Seen().empty(); }, 30000));
  EXPECT_EQ(boxes.Contents(), QStringList({"image upload failed: 1"}));
  for (const QString& call : Requests(from)) EXPECT_FALSE(call.contains("modifyUserIcon")) << call.toStdString();
}

// Here the token request fails, so the transfer never begins. The box is already there when
// ChooseAndCrop() returns, and no wait is needed.
TEST_F(AvatarTest, AnUploadThatCannotStartIsSaid) {
  Start(R"({"rules": [{"method": "GET", "path": "/case/fileInfo/qiNiuToken", "body": {"code": 999, "msg": "no"}}]})");
  SettingFramelessWidget settings;
  BoxAnswerer boxes;
  const int from = server_.RequestLog().size();
  ASSERT_TRUE(ChooseAndCrop(settings, Picture("photo.png")));
  EXPECT_EQ(boxes.Contents(), QStringList({"the picture upload could not be started, please try again later"}));
  for (const QString& call : Requests(from)) {
    EXPECT_FALSE(call.contains("objects/upload")) << call.toStdString();
    EXPECT_FALSE(call.contains("modifyUserIcon")) << call.toStdString();
  }
}

TEST_F(AvatarTest, AFailedSaveOrANonPictureStopsBeforeAnyUpload) {
  Start();
  const QString date = QDate::currentDate().toString("yyyyMMdd");
  const QString photo = Picture("photo.jpg");
  // Something that is no file where the crop would go.
  ASSERT_TRUE(QDir(pictures_.path()).mkpath("photo_" + date + ".jpg/keep"));
  // The suffix says picture but the bytes do not decode, so the content has to be what decides; no
  // crop dialog may show for it.
  const QString fake = pictures_.filePath("fake.jpg");
  QFile file(fake);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("GIF89a but not really");
  file.close();
  for (int language : kLanguages) {
    IniSetting::SetLanguage(language);
    SettingFramelessWidget settings;
    BoxAnswerer boxes;
    const int from = server_.RequestLog().size();
    EXPECT_TRUE(ChooseAndCrop(settings, photo));
    EXPECT_FALSE(ChooseAndCrop(settings, fake));
    // Gives a late request or a further box time to turn up before the checks that there is none.
    QTest::qWait(300);
    ASSERT_EQ(boxes.Seen().size(), 2u);
    EXPECT_EQ(boxes.Seen()[0].title, language == 1 ? QString("error") : QString::fromUtf8("错误"));
    EXPECT_EQ(boxes.Seen()[0].content,
              language == 1 ? QString("the cropped picture could not be saved") : QString::fromUtf8("头像保存失败"));
    EXPECT_EQ(boxes.Seen()[1].content, language == 1 ? QString("the file is not a picture that can be used")
                                                     : QString::fromUtf8("该文件不是可用的图片"));
    EXPECT_TRUE(Requests(from).isEmpty()) << Requests(from).join(" | ").toStdString();
  }
}
