#include "UpdaterStartup.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QScreen>

#include "GenerateJson.h"
#include "IniSetting.h"
#include "LocalStorage.h"
#include "NetworkRequestFrame.h"
#include "UpdateBoxes.h"
#include "UpdateFramelessWidget.h"
#include "UpdatePaths.h"
#include "UpdaterSeams.h"

// The updater's images live in its static core library, which nothing
// references by name: without this the linker drops them.
static void InitUpdaterResources() { Q_INIT_RESOURCE(update); }

namespace update {

int QueryServerVersion(QString& version, bool* checked) {
  *checked = false;
  version = IniSetting::GetCurrentVersion();
  if (!IsValidVersion(version)) {
    qWarning() << "installed version text refused; no request made";
    return 0;
  }
  NetworkRequestFrame& frame = NetworkRequestFrame::GetInstance();
  if (!frame.Request(VersionPath("resource/softInfo/getSoftVersion", version), 0, QByteArray(), false)) {
    qWarning() << "version check failed:" << frame.GetErrorMessage();
    return 0;
  }
  *checked = true;
  int flag = 0;
  const QString serverVersion = GenerateJson::ParseSoftVersion(frame.GetReplyData(), flag);
  if (serverVersion != version) version = serverVersion;
  return flag;
}

int RunUpdater(const QStringList& arguments) {
  InitUpdaterResources();
  const int argumentCount = arguments.size();
  QString version;
  int flag = 0;
  if (argumentCount == 3) {
    version = arguments[1];
    flag = arguments[2].toInt();
    // The same check as the installed version's: a text that may not go into
    // a request is known at once, before any window.
    if (!IsValidVersion(version)) {
      qWarning() << "version text of the command line refused; no request made";
      return ShowNoUpdateBox(argumentCount, true);
    }
  } else {
    bool checked = false;
    flag = QueryServerVersion(version, &checked);
    if (!checked || flag == 0) return ShowNoUpdateBox(argumentCount, !checked);
  }
  LocalStorage& storage = LocalStorage::GetInstance();
  storage.SetVersion(version);
  storage.SetUpdateFlag(flag);
  storage.SetArgumentCount(argumentCount);
  qDebug() << QString("update flag:%1").arg(flag);
  UpdateFramelessWidget window;
  const QScreen* screen = QGuiApplication::primaryScreen();
  window.move(UpdateWindowPosition(screen ? screen->geometry().size() : QSize(900, 300)));
  window.show();
  return QApplication::exec();
}

}  // namespace update
