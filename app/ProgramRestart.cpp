/*
 * Launches the second instance before asking this one to quit, so a failed launch leaves the user
 * a running program.
 */
#include "ProgramRestart.h"

#include <QCoreApplication>
#include <QStringList>

#include "platform/ProcessLauncher.h"

bool RestartProgram(molvra::platform::ProcessLauncher* launcher) {
  molvra::platform::ProcessLauncher& start = launcher ? *launcher : molvra::platform::ProcessLauncher::System();
  // Argument 0 is the program itself, hence mid(1).
  if (!start.StartDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1), false)) {
    return false;
  }
  QCoreApplication::quit();
  return true;
}
