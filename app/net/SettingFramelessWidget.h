#pragma once

#include <functional>

#include "net/DataSync.h"
#include "widgets/FramelessDialog.h"

class DataSyncProgressDialog;
class DataSyncResult;
class QStackedWidget;
class SettingTitleBarWidget;
class SoftwareSettingWidget;
class UserSettingWidget;

// The modal settings dialog: the user tab and the software tab, and the work
// behind their buttons (avatar change and upload, user name, password,
// language). exec() gives 1 when the user logged out, 0 when closed.
class SettingFramelessWidget : public FramelessDialog {
  Q_OBJECT

 public:
  // Asks for a picture file (parent, caption, start folder, filter); empty
  // when cancelled.
  using FileChooser = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;

  explicit SettingFramelessWidget(QWidget* parent = nullptr);
  ~SettingFramelessWidget() override;

  // 0 the user page, 1 the software page, null otherwise.
  QWidget* GetPage(int index) const;
  // GET "auth/sysUser" into the session; false (and the session as it was)
  // on failure.
  bool RefreshUserInfo();

  // Tests answer the picture chooser; null restores the standard dialog.
  static void SetFileChooser(FileChooser chooser);
  // The saved crop's name: "photo.jpg" -> "photo_<yyyyMMdd>.jpg",
  // "my.photo.png" -> "my_<yyyyMMdd>.photo.png".
  static QString CroppedFileName(const QString& chosenFile);

 signals:
  void triggerOnUserIconRefresh();

 public slots:
  void OnImageSelectWidgetActive();
  void onUserNameModifyWidgetActive(QString userName);
  void onPasswordModifyWidgetActive(QString password);
  int onLanguageOptionWidgetActive(int languageId);
  void onDataSyncFinished(DataSyncResult& result, const int& syncType, const int& syncFileType);
  void onProgressBarRefresh();
  void onProgressBarMaxValueSet(int value);

 private:
  void ConnectPages();

  SettingTitleBarWidget* m_titleBar;
  QStackedWidget* m_stack;
  UserSettingWidget* m_userPage;
  SoftwareSettingWidget* m_softwarePage;
  DataSync m_dataSync;
  DataSyncProgressDialog* m_progress;
};
