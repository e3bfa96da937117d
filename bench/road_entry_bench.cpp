// The first two waits of a user's road, against the local case server in
// demo mode:
// - start-up to the login window: RunStartup (default settings, language,
//   font, the version query, the login window with the whole window tree
//   behind it) until the login window is exposed. The process start and the
//   loading of the libraries before it are what molvra-startup-timer adds;
// - sign-in to the case list shown: the sign-in button pressed with the demo
//   account until the case list, opened by the home page's button, shows the
//   rows of its first page.
// Needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <iostream>
#include <memory>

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

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks<QApplication>(argc, argv, MOLVRA_CASESERVER_PROGRAM); }
