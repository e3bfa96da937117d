// molvra-startup-timer [runs]: starts itself `runs` times (default 10) as a
// child that builds the login window as start-up does (which builds the home
// window and the workbench window with every panel behind it, hidden) and
// reports when the login window is exposed, each start followed by one of
// the peer, molvra-startup-peer: a minimal Qt program (Qt's widgets alone,
// none of the workbench's libraries) showing an empty 480 x 650 window. Prints
// each run, the medians and the slowest start in milliseconds, measured from
// starting the child process, and the ratio of the medians. The children run
// in a scratch home, so the user's settings stay untouched. Run it under a
// display (Xvfb).
#include <QApplication>
#include <QFileInfo>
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

#include "ProcessStart.h"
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

struct Runs {
  const char* label;
  std::vector<qint64> times;
  qint64 Median() const {
    std::vector<qint64> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
  void Report() const {
    std::printf("%s median of %zu runs: %lld ms (min %lld, slowest %lld)\n", label, times.size(),
                static_cast<long long>(Median()), static_cast<long long>(*std::min_element(times.begin(), times.end())),
                static_cast<long long>(*std::max_element(times.begin(), times.end())));
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 1 && QByteArray(argv[1]) == "--child") return RunChild(argc, argv);
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;
  QTemporaryDir home;
  const QProcessEnvironment environment = ScratchHomeEnvironment(home.path());
  // Beside this program where it was installed, else where it was built.
  QString peer = QCoreApplication::applicationDirPath() + "/molvra-startup-peer";
  if (!QFileInfo::exists(peer)) peer = MOLVRA_STARTUP_PEER;
  Runs login{"login window", {}}, empty{"empty window (peer)", {}};
  // Alternated, so that the machine's drift falls on both alike.
  for (int i = 0; i < runs; ++i) {
    const auto a =
        static_cast<qint64>(TimeStartToShown(QCoreApplication::applicationFilePath(), {"--child"}, environment));
    const auto b = static_cast<qint64>(TimeStartToShown(peer, {}, environment));
    if (a < 0 || b < 0) {
      std::fprintf(stderr, "run %d: the %s was not shown\n", i + 1, a < 0 ? "login window" : "peer's window");
      return 1;
    }
    login.times.push_back(a);
    empty.times.push_back(b);
    std::printf("run %d: login window %lld ms, empty window %lld ms\n", i + 1, static_cast<long long>(a),
                static_cast<long long>(b));
  }
  login.Report();
  empty.Report();
  std::printf("ratio login window / empty window (medians): %.2f\n",
              empty.Median() > 0 ? double(login.Median()) / double(empty.Median()) : 0.0);
  return 0;
}
