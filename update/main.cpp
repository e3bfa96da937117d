#include <QApplication>
#include <QStringList>

#include "UpdaterStartup.h"
#include "widgets/ScaleFactor.h"

int main(int argc, char* argv[]) {
  // The main program's display scale rule, before the application exists.
  SetScaleFactorFromScreen();
  QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
  QApplication app(argc, argv);
  QStringList arguments;
  // The command line is in the local 8-bit code page.
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return update::RunUpdater(arguments);
}
