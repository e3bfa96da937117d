#pragma once

#include <QString>
#include <QStringList>

namespace molvra::platform {

// Starts other programs detached, with an argument vector and no shell, so a
// path can never change what runs. Tests substitute a recording launcher.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;

  // `elevate` asks for administrator rights (the "runas" verb on Windows);
  // elsewhere the program runs with the caller's rights. True when started.
  virtual bool StartDetached(const QString& program, const QStringList& arguments, bool elevate);

  // The launcher of the real platform.
  static ProcessLauncher& System();
};

// One argument quoted for a Windows command line, so that the program's
// argument parser gives it back unchanged.
QString QuoteWindowsArgument(const QString& argument);

}  // namespace molvra::platform
