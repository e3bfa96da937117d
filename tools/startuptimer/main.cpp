// molvra-startup-timer [runs]: starts itself `runs` times (default 5) as a
// child that builds the window tree as start-up does (the workbench window
// with every panel, hidden, then the login window shown) and reports when the
// login window is exposed. Prints each run and the median in milliseconds,
// measured from starting the child process. The children run in a scratch
// home, so the user's settings stay untouched. Run it under a display (Xvfb).
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QSurfaceFormat>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <QVTKOpenGLNativeWidget.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "MainWindow.h"
#include "net/LoginFramelessWidget.h"

namespace {

int RunChild(int argc, char* argv[]) {
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat(false));
  QApplication app(argc, argv);
  MainWindow workbench;
  workbench.hide();
  LoginFramelessWidget login;
  login.show();
  // Exposed means the window system shows it; report on the next turn.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (login.windowHandle() && login.windowHandle()->isExposed()) {
      std::printf("shown\n");
      std::fflush(stdout);
      app.quit();
    }
  });
  poll.start(1);
  return app.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 1 && QByteArray(argv[1]) == "--child") return RunChild(argc, argv);
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
  // The children keep their settings and data folder in a scratch home.
  QTemporaryDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", home.path());
  environment.insert("XDG_CONFIG_HOME", home.path() + "/.config");
  environment.insert("XDG_DATA_HOME", home.path() + "/.local/share");
  environment.insert("MOLVRA_DATA_ROOT", home.path());
  std::vector<qint64> times;
  for (int i = 0; i < runs; ++i) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {"--child"});
    bool shown = false;
    while (child.waitForReadyRead(60000)) {
      if (child.readAll().contains("shown")) {
        shown = true;
        break;
      }
    }
    const qint64 ms = clock.elapsed();
    child.waitForFinished(10000);
    if (!shown) {
      std::fprintf(stderr, "run %d: the login window was not shown\n", i + 1);
      return 1;
    }
    times.push_back(ms);
    std::printf("run %d: %lld ms\n", i + 1, static_cast<long long>(ms));
  }
  std::sort(times.begin(), times.end());
  std::printf("median of %d runs: %lld ms (min %lld, max %lld)\n", runs,
              static_cast<long long>(times[times.size() / 2]), static_cast<long long>(times.front()),
              static_cast<long long>(times.back()));
  return 0;
}
