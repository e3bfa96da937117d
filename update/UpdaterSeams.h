#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>
#include <functional>

namespace molvra::platform {
class ProcessLauncher;
}

namespace update {

// What the updater does to the world outside its folder, each replaceable by
// a test: starting the main program, opening a folder, ending the event loop.
molvra::platform::ProcessLauncher& Launcher();
void SetLauncher(molvra::platform::ProcessLauncher* launcher);  // nullptr: the system's

using FolderOpener = std::function<bool(const QUrl& url)>;
void SetFolderOpener(FolderOpener opener);  // empty: the shared folder opener
bool OpenFolder(const QUrl& url);

using ExitHandler = std::function<void(int status)>;
void SetExitHandler(ExitHandler handler);  // empty: QCoreApplication::exit
void EndWithStatus(int status);

// The installation folder: the updater's own folder (forward slashes, no
// trailing slash); tests point it at a temporary folder.
QString InstallFolder();
void SetInstallFolder(const QString& folder);  // empty: the updater's folder

// The installed main program: "Molvra AI" beside the updater (".exe" on Windows).
QString MainProgramPath();
// Starts it detached without arguments; logs the path.
void StartMainProgram();

// Exit statuses.
constexpr int kExitUpdated = 1;
constexpr int kExitFailed = 2;

// Top-left corner of the 900 x 100 update window on a screen of `screen`.
QPoint UpdateWindowPosition(const QSize& screen);

}  // namespace update
