#pragma once

#include "ProgramRestart.h"
#include "widgets/ScaleFactor.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <fstream>
#include <memory>

class QWidget;

namespace molvra::platform {
class ProcessLauncher;
}

// The start-up sequence of Molvra AI, split so that main stays a list of
// steps and the steps can be driven from tests.

// Standard output bound to the run's log file until the object goes away.
class LogFile {
 public:
  // Creates "<Documents>/Molvra/log/" when missing and opens
  // "Molvra-yyyy-MM-dd-hh-mm-ss" (local time) in it; the run goes on without a
  // log when that fails.
  explicit LogFile(const QDateTime& start = QDateTime::currentDateTime());
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool IsOpen() const { return stream_.is_open(); }
  QString Path() const { return path_; }

 private:
  QString path_;
  std::ofstream stream_;
  std::streambuf* previous_ = nullptr;
};

// The object-storage layer's process-wide set-up; it needs none yet.
void InitObjectStorage();

// Sets the version to the installed one, asks the case server and, on
// success, replaces it with the server's when they differ. Returns the
// server's update flag, 0 when the call fails or the reply holds no number.
// `failure`, when given, receives the reason of a failed call and stays empty
// on success, so that a server that cannot be asked is not taken for one that
// has no update.
int QueryServerVersion(QString& version, QString* failure = nullptr);

// The updater next to the program and its argument vector.
QString UpdaterPath(const QString& programFolder);
QStringList UpdaterArguments(const QString& programFolder, const QString& programPath);

// What start-up needs from outside, so that tests can stand in for it.
struct StartupHooks {
  molvra::platform::ProcessLauncher* launcher = nullptr;  // null: the system's
  QString programFolder;                                  // empty: the program's
  // Runs the event loop while the login window shows; returns the exit code.
  std::function<int(QWidget& loginWindow)> runLoginLoop;
};

// Update offer for flag 1 or 2: 1 when accepted and the updater started, 0
// otherwise (an error box explains a failed start).
int RunUpdateOffer(int flag, const StartupHooks& hooks);

// Steps after the Qt application exists: defaults, language and translator,
// codec and font, version query, then the update offer or the login window.
int RunStartup(const StartupHooks& hooks = StartupHooks());
