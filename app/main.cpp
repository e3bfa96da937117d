#include <QApplication>
#include <QSurfaceFormat>

#include <QVTKOpenGLNativeWidget.h>

#include "FileConstants.h"
#include "Startup.h"

// Start-up of Molvra AI, in order. The login window builds the rest of the
// program's windows.
int main(int argc, char* argv[]) {
  LogFile log;          // 1. standard output goes to the run's log file
  InitObjectStorage();  // 2. object-storage set-up
  // 3. The web-engine debugging port stays closed unless a setting opens it
  //    (read once the settings can be found, in RunStartup).
  SetScaleFactorFromScreen();                            // 4.
  QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);  // 5.
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat(false));
  // The case pages' web views share GL contexts with the rest of the program.
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);  // 6.
  // The data folder exists before any window shows.
  if (kDataFolderPath.isEmpty()) return 1;
  return RunStartup();  // 7. to 12.
}
