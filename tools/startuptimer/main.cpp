// molvra-startup-timer [runs]: starts itself `runs` times (default 5) as a
// child that builds the login window as start-up does (which builds the home
// window and the workbench window with every panel behind it, hidden) and
// reports when the login window is exposed; then as many times as the peer, a
// bare QApplication showing an empty 480 x 650 widget. Prints each run, the
// medians in milliseconds, measured from starting the child process, and
// their ratio. The children run in a scratch home, so the user's settings
// stay untouched. Run it under a display (Xvfb).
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

#include "net/LoginFramelessWidget.h"

namespace {

// Exposed means the window system shows it; reported on the next turn.
int ReportWhenShown(QApplication& app, QWidget& window) {
  window.show();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (window.windowHandle() && window.windowHandle()->isExposed()) {
      std::printf("shown\n");
      std::fflush(stdout);
      app.quit();
    }
  });
  poll.start(1);
  return app.exec();
}

int RunChild(int argc, char* argv[]) {
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat(false));
  QApplication app(argc, argv);
  LoginFramelessWidget login;
  return ReportWhenShown(app, login);
}

int RunPeer(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget empty;
  empty.resize(480, 650);
  return ReportWhenShown(app, empty);
}

// Median of `runs` starts of this program with `mode`; -1 when a child
// showed nothing.
qint64 TimeRuns(const char* label, const QString& mode, int runs, const QProcessEnvironment& environment) {
  std::vector<qint64> times;
  for (int i = 0; i < runs; ++i) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {mode});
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
      std::fprintf(stderr, "%s run %d: the window was not shown\n", label, i + 1);
      return -1;
    }
    times.push_back(ms);
    std::printf("%s run %d: %lld ms\n", label, i + 1, static_cast<long long>(ms));
  }
  std::sort(times.begin(), times.end());
  std::printf("%s median of %d runs: %lld ms (min %lld, max %lld)\n", label, runs,
              static_cast<long long>(times[times.size() / 2]), static_cast<long long>(times.front()),
              static_cast<long long>(times.back()));
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 1 && QByteArray(argv[1]) == "--child") return RunChild(argc, argv);
  if (argc > 1 && QByteArray(argv[1]) == "--peer") return RunPeer(argc, argv);
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
  // The children keep their settings and data folder in a scratch home.
  QTemporaryDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", home.path());
  environment.insert("XDG_CONFIG_HOME", home.path() + "/.config");
  environment.insert("XDG_DATA_HOME", home.path() + "/.local/share");
  environment.insert("MOLVRA_DATA_ROOT", home.path());
  const qint64 login = TimeRuns("login window", "--child", runs, environment);
  const qint64 peer = TimeRuns("empty widget", "--peer", runs, environment);
  if (login < 0 || peer < 0) return 1;
  std::printf("ratio login window / empty widget: %.2f\n", peer > 0 ? double(login) / double(peer) : 0.0);
  return 0;
}
