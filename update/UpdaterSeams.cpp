/*
 * Keeps the updater's replaceable effects in file-level variables. Each setter stores an override,
 * and the matching function falls back to the real launcher, folder opener, application exit or
 * program folder when none is set.
 */
#include "UpdaterSeams.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

#include "platform/FolderOpener.h"
#include "platform/ProcessLauncher.h"

namespace update {
namespace {

molvra::platform::ProcessLauncher* g_launcher = nullptr;
FolderOpener g_opener;
ExitHandler g_exit;
QString g_installFolder;

}  // namespace

molvra::platform::ProcessLauncher& Launcher() {
  return g_launcher ? *g_launcher : molvra::platform::ProcessLauncher::System();
}

// Only the pointer is kept, so the launcher must outlive its use here or be reset with nullptr.
void SetLauncher(molvra::platform::ProcessLauncher* launcher) { g_launcher = launcher; }

void SetFolderOpener(FolderOpener opener) { g_opener = std::move(opener); }

bool OpenFolder(const QUrl& url) { return g_opener ? g_opener(url) : ::OpenFolderUrl(url); }

void SetExitHandler(ExitHandler handler) { g_exit = std::move(handler); }

void EndWithStatus(int status) {
  if (g_exit) {
    g_exit(status);
  } else {
    QCoreApplication::exit(status);
  }
}

QString InstallFolder() {
  QString folder =
      QDir::fromNativeSeparators(g_installFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_installFolder);
  // "D:/App/" becomes "D:/App", so appending "/Molvra AI" gives a single slash; a lone "/" is
  // kept.
  if (folder.endsWith('/') && folder.size() > 1) folder.chop(1);
  return folder;
}

void SetInstallFolder(const QString& folder) { g_installFolder = folder; }

QString MainProgramPath() {
#ifdef _WIN32
  return InstallFolder() + "/Molvra AI.exe";
#else
  return InstallFolder() + "/Molvra AI";
#endif
}

void StartMainProgram() {
  const QString path = MainProgramPath();
  qDebug() << QString("current app running Path:%1").arg(path);
  Launcher().StartDetached(path, QStringList(), false);
}

// A 1920 x 1080 screen gives (510, 880): centred, with the top edge 200 above the bottom.
QPoint UpdateWindowPosition(const QSize& screen) { return QPoint((screen.width() - 900) / 2, screen.height() - 200); }

}  // namespace update
