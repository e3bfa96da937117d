// The first two waits of a user's road, against the local case server in
// demo mode:
// - start-up to the login window: RunStartup (default settings, language,
//   font, the version query, the login window with the whole window tree
//   behind it) until the login window is exposed. The process start and the
//   loading of the libraries before it are what molvra-startup-timer adds;
// - sign-in to the case list shown: the sign-in button pressed with the demo
//   account until the case list, opened by the home page's button, shows the
//   rows of its first page;
// - the start of a process to its login window shown (the start-up timer's
//   child: every library loaded, the login window with the whole window tree
//   behind it), ten starts, each followed by one of its peer, a minimal Qt
//   program showing an empty window of the same size; counters give the
//   medians, the slowest starts and the ratio of the medians.
// Needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

#include "IniSetting.h"
#include "Startup.h"
#include "cases/PatientListFramelessWindow.h"
#include "cases/PatientListModel.h"
#include "cases/PatientListWidget.h"
#include "net/LoginDialog.h"
#include "net/LoginFramelessWidget.h"
#include "net/MainPageDialog.h"
#include "net/MainPageFramelessWidget.h"
#include "net/NetworkRequestFrame.h"
#include "net/tests/CaseServerFixture.h"
#include "bench/QtBenchMain.h"
#include "tools/startuptimer/ProcessStart.h"

namespace {

CaseServerProcess* Server() {
  static std::unique_ptr<CaseServerProcess> server = [] {
    auto started = std::make_unique<CaseServerProcess>();
    if (!started->StartDemo()) {
      std::cerr << started->LastError().toStdString() << std::endl;
      return std::unique_ptr<CaseServerProcess>();
    }
    started->PointSettingsAtServer();
    return started;
  }();
  return server.get();
}

bool Exposed(QWidget& window) { return window.windowHandle() && window.windowHandle()->isExposed(); }

void BM_StartupToLoginWindow(benchmark::State& state) {
  if (!Server()) return state.SkipWithError("the case server did not start");
  for (auto _ : state) {
    bool shown = false;
    StartupHooks hooks;
    hooks.runLoginLoop = [&](QWidget& login) {
      shown = QTest::qWaitFor([&] { return Exposed(login); }, 60000);
      state.PauseTiming();  // the window tree is taken down outside the time
      return 0;
    };
    RunStartup(hooks);
    state.ResumeTiming();
    if (!shown) state.SkipWithError("the login window did not show");
  }
}
BENCHMARK(BM_StartupToLoginWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_SignInToCaseListShown(benchmark::State& state) {
  if (!Server()) return state.SkipWithError("the case server did not start");
  for (auto _ : state) {
    state.PauseTiming();
    NetworkRequestFrame::ClearLoginToken();
    IniSetting::SetUseHistoryType(1);  // the user agreement was accepted before
    auto login = std::make_unique<LoginFramelessWidget>();
    login->show();
    LoginDialog* page = login->GetLoginDialog();
    page->findChild<QLineEdit*>("lineEditUsername")->setText("demo");
    page->findChild<QLineEdit*>("lineEditPassword")->setText("demo1234");
    MainPageDialog* home = page->GetMainPage()->GetMainPageDialog();
    if (!QTest::qWaitFor([&] { return Exposed(*login); }, 60000)) state.SkipWithError("no login window");
    state.ResumeTiming();
    QTest::mouseClick(page->findChild<QPushButton*>("btnSignIn"), Qt::LeftButton);
    const bool homeShown = QTest::qWaitFor([&] { return Exposed(*page->GetMainPage()); }, 60000);
    QTest::mouseClick(home->findChild<QWidget*>("btnPatientList"), Qt::LeftButton);
    PatientListFramelessWindow* list = nullptr;
    const bool listShown = QTest::qWaitFor(
        [&] {
          list = home->GetPatientListWindow();
          return list && Exposed(*list) && list->GetPatientListWidget()->GetModel()->rowCount() > 0;
        },
        60000);
    state.PauseTiming();
    if (!homeShown || !listShown) state.SkipWithError("the case list did not show");
    login.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SignInToCaseListShown)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

#if defined(MOLVRA_STARTUP_TIMER) && defined(MOLVRA_STARTUP_PEER)
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_StartupProcessToLoginWindowBesidePeer(benchmark::State& state) {
  QTemporaryDir home;
  const QProcessEnvironment environment = ScratchHomeEnvironment(home.path());
  std::vector<double> login, peer;
  for (auto _ : state) {
    const double started = TimeStartToShown(MOLVRA_STARTUP_TIMER, {"--child"}, environment);
    state.PauseTiming();  // the peer's start beside it, outside the time
    const double empty = TimeStartToShown(MOLVRA_STARTUP_PEER, {}, environment);
    state.ResumeTiming();
    if (started < 0 || empty < 0) return state.SkipWithError("a window was not shown");
    login.push_back(started);
    peer.push_back(empty);
  }
  state.counters["login_median_ms"] = Median(login);
  state.counters["login_slowest_ms"] = *std::max_element(login.begin(), login.end());
  state.counters["peer_median_ms"] = Median(peer);
  state.counters["peer_slowest_ms"] = *std::max_element(peer.begin(), peer.end());
  state.counters["ratio_of_medians"] = Median(login) / Median(peer);
}
BENCHMARK(BM_StartupProcessToLoginWindowBesidePeer)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
#endif

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks<QApplication>(argc, argv, MOLVRA_CASESERVER_PROGRAM); }
