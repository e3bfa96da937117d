/*
 * Runs the settings dialog and does the work its two pages ask for. Clicks in the title bar and on
 * the pages reach slots here; an account change runs a sub-dialog, then reloads the user info into
 * the session so that the page can redraw from it. The avatar takes the longest path: choose,
 * check, crop, save beside the original, upload through m_dataSync, and, once the sync has ended,
 * tell the server the picture's new address. The sync reports back by signals, which also drive
 * the progress box.
 */
#include "net/SettingFramelessWidget.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QStackedWidget>

#include "SessionStore.h"
#include "SharedHelpers.h"
#include "core/SafeFileWriter.h"
#include "net/DataSyncResult.h"
#include "net/GenerateJson.h"
#include "net/LanguageOptionFramelessWidget.h"
#include "net/LanguageOptionWidget.h"
#include "net/ModifyImageFramelessWidget.h"
#include "net/ModifyImageWidget.h"
#include "net/ModifyPasswordFramelessWidget.h"
#include "net/ModifyUserNameFramelessWidget.h"
#include "net/NetworkRequestFrame.h"
#include "net/PictureLoader.h"
#include "net/ServerApi.h"
#include "net/SettingTitleBarWidget.h"
#include "net/SettingsUi.h"
#include "net/SoftwareSettingWidget.h"
#include "net/UserSettingWidget.h"
#include "widgets/DataSyncProgressDialog.h"

namespace {

// A function-local static, built on first use and shared by all instances of the dialog. An empty
// function tests false, which is how OnImageSelectWidgetActive knows to open the standard file
// dialog.
SettingFramelessWidget::FileChooser& Chooser() {
  static SettingFramelessWidget::FileChooser chooser;
  return chooser;
}

// The avatar content of a data sync.
constexpr int kAvatarContent = 5;

// Encodes the picture in memory before the target is opened, so a null picture or a failed
// encoding never touches the file on disk. The image format comes from the last suffix alone:
// "my_20240131.photo.png" is written as "png". True is returned only when the writer's Commit
// reports success.
bool SaveCroppedPicture(const QPixmap& picture, const QString& path) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QString suffix = QFileInfo(path).suffix();
  // The temporary from toLatin1() lives until the whole condition has been evaluated, so the
  // pointer into it stays valid during save().
  if (picture.isNull() || !picture.save(&buffer, suffix.isEmpty() ? nullptr : suffix.toLatin1().constData())) {
    return false;
  }
  SafeFileWriter writer(path.toUtf8().toStdString());
  if (!writer.IsOpen()) return false;
  writer.Stream().write(bytes.constData(), bytes.size());
  return writer.Commit();
}

}  // namespace

// The pages are created without a parent and become children of the stack when added. The order of
// adding fixes their indexes, 0 for the user page and 1 for the software page, and the title bar,
// ConnectPages and GetPage all rely on these numbers.
SettingFramelessWidget::SettingFramelessWidget(QWidget* parent)
    : FramelessDialog(parent),
      m_titleBar(new SettingTitleBarWidget(this)),
      m_stack(new QStackedWidget(this)),
      m_userPage(new UserSettingWidget()),
      m_softwarePage(new SoftwareSettingWidget()),
      m_progress(new DataSyncProgressDialog()) {
  setObjectName("settingFramelessWidget");
  setStyleSheet("QWidget#settingFramelessWidget{background-color:#FFFFFF;}");
  m_titleBar->setFixedHeight(58);
  SetTitleBar(m_titleBar);
  m_stack->addWidget(m_userPage);
  m_stack->addWidget(m_softwarePage);
  SetContentWidget(m_stack);
  resize(800, 550);
  SetRoundedMask(8);
  // The tab signal sent here has no receiver yet, as ConnectPages runs afterwards. That does no
  // harm: the stack already shows the first page added, so only the tab button's checked state has
  // to be set.
  m_titleBar->SetCurrentPage(0);
  ConnectPages();
}

// m_progress has no parent, so no other object deletes it; the stack and its pages go with the
// dialog's own children.
SettingFramelessWidget::~SettingFramelessWidget() { delete m_progress; }

// Joins the tabs to the stack, the pages' buttons to the slots, and the sync's signals to the
// progress box. Called once, by the constructor; a second call would connect everything twice and
// run each slot twice per signal.
void SettingFramelessWidget::ConnectPages() {
  connect(m_titleBar, &SettingTitleBarWidget::triggerOnUserSettingActived, this,
          [this] { m_stack->setCurrentIndex(0); });
  connect(m_titleBar, &SettingTitleBarWidget::triggerOnSoftwareSettingActived, this,
          [this] { m_stack->setCurrentIndex(1); });
  connect(m_userPage, &UserSettingWidget::imageModifyClicked, this, &SettingFramelessWidget::OnImageSelectWidgetActive);
  connect(m_userPage, &UserSettingWidget::userChangeClicked, this,
          &SettingFramelessWidget::onUserNameModifyWidgetActive);
  connect(m_userPage, &UserSettingWidget::passwordModifyClicked, this,
          &SettingFramelessWidget::onPasswordModifyWidgetActive);
  connect(m_userPage, &UserSettingWidget::logoutClicked, this, [this] { done(1); });
  connect(m_softwarePage, &SoftwareSettingWidget::changeLanguageClicked, this,
          &SettingFramelessWidget::onLanguageOptionWidgetActive);
  connect(&m_dataSync, &DataSync::finishDataSync, this, &SettingFramelessWidget::onDataSyncFinished);
  // Queued, so the bar is updated from the event loop and not inside the sync's own emit.
  connect(&m_dataSync, &DataSync::refreshProgressBar, this, &SettingFramelessWidget::onProgressBarRefresh,
          Qt::QueuedConnection);
  connect(&m_dataSync, &DataSync::setProgressBarMaxValue, this, &SettingFramelessWidget::onProgressBarMaxValueSet);
}

QWidget* SettingFramelessWidget::GetPage(int index) const {
  if (index == 0) return m_userPage;
  if (index == 1) return m_softwarePage;
  return nullptr;
}

void SettingFramelessWidget::SetFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }

// The name is split at the first dot, so the date goes before all suffixes. A name without a
// suffix gets just the dated base, with no dot at its end.
QString SettingFramelessWidget::CroppedFileName(const QString& chosenFile) {
  const QFileInfo info(chosenFile);
  const QString suffix = info.completeSuffix();
  const QString base = AppendDateSuffix(info.baseName());
  return suffix.isEmpty() ? base : QString("%1.%2").arg(base, suffix);
}

// The reply is taken from the same shared request frame straight after the call, and the session
// is written only after success. Callers use the result to decide whether the pages have anything
// new to show.
bool SettingFramelessWidget::RefreshUserInfo() {
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  if (!front->Request(ServerApi::kSysUser, REQUEST_GET)) return false;
  SessionStore::GetInstance().SetUserInfo(GenerateJson::ParseUserInfo(front->GetReplyData()));
  return true;
}

// First half of the avatar change; onDataSyncFinished does the rest when the upload ends.
// Cancelling the file choice or the crop leaves silently, while an unusable picture, a failed save
// or a refused start each shows a box.
void SettingFramelessWidget::OnImageSelectWidgetActive() {
  const QString caption = settings_ui::ByLanguage("select image", "选择图片");
  const QString filter = "IMG (*.jpg *.jpeg *.png *.bmp);;All files(*.*)";
  QString selected = "IMG (*.jpg *.jpeg *.png *.bmp)";
  const QString path = Chooser() ? Chooser()(this, caption, QDir::currentPath(), filter)
                                 : QFileDialog::getOpenFileName(this, caption, QDir::currentPath(), filter, &selected);
  if (path.isEmpty()) return;
  // Decoded only as a test: the crop dialog is given the path, not this image.
  QImage check;
  if (!PictureLoader::LoadFromFile(path, &check)) {
    // The crop dialog sizes itself from the picture: nothing to show.
    settings_ui::ShowBox(settings_ui::ByLanguage("error", "错误"),
                         settings_ui::ByLanguage("the file is not a picture that can be used", "该文件不是可用的图片"));
    return;
  }
  ModifyImageFramelessWidget crop;
  crop.GetImageWidget()->SetImage(path);
  // The size must be final before centring, because CentreOnScreen works out the position from the
  // current width and height.
  crop.ResizeForImage(path);
  settings_ui::CentreOnScreen(&crop);
  if (crop.exec() != 1) return;
  const QPixmap cropped = crop.GetImageWidget()->GetCroppedPixmap();
  const QFileInfo chosen(path);
  // The crop goes into the folder of the chosen picture under a dated name, so the original file
  // is not overwritten.
  const QString saved = chosen.absoluteDir().filePath(CroppedFileName(path));
  if (!SaveCroppedPicture(cropped, saved)) {
    settings_ui::ShowBox(settings_ui::ByLanguage("error", "错误"),
                         settings_ui::ByLanguage("the cropped picture could not be saved", "头像保存失败"));
    return;
  }
  // Both types are set before the start. This one comes back as syncFileType in
  // onDataSyncFinished, where it marks the sync as an avatar upload.
  m_dataSync.SetSyncFileType(kAvatarContent);
  m_dataSync.SetSyncType(1);
  // A refused start sends no end: said here, or the user waits for nothing.
  if (!m_dataSync.StartDataSync(chosen.absolutePath(), {QFileInfo(saved).absoluteFilePath()}))
    settings_ui::ShowBox(settings_ui::ByLanguage("error", "错误"),
                         settings_ui::ByLanguage("the picture upload could not be started, please try again later",
                                                 "图片上传未能开始，请稍后再试"));
}

// Prepares the box for a new upload: the range comes first and the count returns to 0, since
// onProgressBarRefresh adds to whatever value is there.
void SettingFramelessWidget::onProgressBarMaxValueSet(int value) {
  m_progress->SetMaximum(value);
  m_progress->SetValue(0);
  m_progress->SetText(settings_ui::ByLanguage("uploading images, please wait...", "正在上传图片，请稍候..."));
  settings_ui::CentreOnScreen(m_progress);
  m_progress->show();
  // Handles waiting events at once, so the box can be painted before control goes back to the
  // sync.
  QApplication::processEvents();
}

// One signal is one step: after three signals a bar that began at 0 stands at 3.
void SettingFramelessWidget::onProgressBarRefresh() { m_progress->UpdateProgress(m_progress->GetValue() + 1); }

// Second half of the avatar change. The progress box is reset and hidden first, so it is not left
// standing beside a message box. With no failed files and exactly one file synced as an avatar,
// the uploaded address is sent to the server; then the session is reloaded, and both pages and the
// dialog's listeners are told to redraw.
void SettingFramelessWidget::onDataSyncFinished(DataSyncResult& result, const int&, const int& syncFileType) {
  m_progress->SetValue(0);
  m_progress->ResetAnimation();
  m_progress->hide();
  const QString error = settings_ui::ByLanguage("error", "错误");
  if (result.GetFailCount() != 0) {
    settings_ui::ShowBox(
        error, settings_ui::ByLanguage("image upload failed: %1", "图片上传失败：%1").arg(result.GetFailCount()));
    return;
  }
  const QList<FileStat> files = m_dataSync.GetSyncFileList();
  if (syncFileType != kAvatarContent || files.size() != 1) return;
  QString key = files.first().fileUrl;
  // The path always starts with one slash added if needed: "a/b.jpg" becomes "/a/b.jpg", while
  // "/a/b.jpg" stays as it is.
  if (!key.startsWith('/')) key.prepend('/');
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  if (!front->Request(ServerApi::ModifyUserIconPath(key), REQUEST_PUT)) {
    settings_ui::ShowBox(error, front->GetErrorMessage());
    return;
  }
  // The pages draw the avatar from the session, so they are refreshed only after the session has
  // the new user info.
  if (!RefreshUserInfo()) return;
  m_userPage->Refresh();
  m_softwarePage->RefreshAvatar();
  emit triggerOnUserIconRefresh();
}

// The name passed in is not used. The short-circuit matters: the user info is requested only after
// the dialog ended with 1, and the page is redrawn only if that request succeeded.
void SettingFramelessWidget::onUserNameModifyWidgetActive(QString) {
  ModifyUserNameFramelessWidget dialog;
  settings_ui::CentreOnScreen(&dialog);
  if (dialog.exec() != 1 || !RefreshUserInfo()) return;
  m_userPage->Refresh();
  emit triggerOnUserIconRefresh();
}

void SettingFramelessWidget::onPasswordModifyWidgetActive(QString) {
  ModifyPasswordFramelessWidget dialog;
  settings_ui::CentreOnScreen(&dialog);
  if (dialog.exec() != 1) return;
  if (settings_ui::ShowBox(
          settings_ui::ByLanguage("success", "成功"),
          settings_ui::ByLanguage("password changed successfully,log out", "密码修改成功，请重新登录")) == 1) {
    RefreshUserInfo();
    // Sends the page's own logout signal, so this takes the same route as the logout button and
    // ends the dialog with done(1).
    emit m_userPage->logoutClicked();
  }
}

// Selects the current language before the dialog is shown and hands its result back to the caller.
int SettingFramelessWidget::onLanguageOptionWidgetActive(int languageId) {
  LanguageOptionFramelessWidget dialog;
  dialog.GetOptionWidget()->SetCurrentLanguage(languageId);
  settings_ui::CentreOnScreen(&dialog);
  return dialog.exec();
}
