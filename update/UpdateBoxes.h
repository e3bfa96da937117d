#pragma once

#include <QString>

namespace update {

// The updater's message boxes (480 x 240, bold title). Each returns the exit
// status the process ends with, after starting the main program when the
// user asked for it.

// No update, or (checkFailed) the version could not be checked: confirming
// starts the main program and gives `argumentCount`; cancelling gives 0.
int ShowNoUpdateBox(int argumentCount, bool checkFailed);
// All files replaced: 1, the main program started on "打开open".
int ShowUpdatedBox();
// A failed update: 2, the installed main program started on "打开open".
int ShowUpdateFailedBox();
// The installer is in `installerPath`: 1, its folder opened on "打开open".
int ShowInstallerReadyBox(const QString& installerPath);
// The installer could not be fetched: 2.
int ShowInstallerFailedBox();

}  // namespace update
