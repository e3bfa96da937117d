#pragma once

#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The main of the benchmarks that run the program's Qt code: a scratch home
// and data folder, the local case server program when the bench starts one,
// Qt's test paths, and no log output (the request front's lines would
// dominate the timing). `App`: QCoreApplication, or QApplication for widgets.
template <class App>
int RunQtBenchmarks(int argc, char** argv, const char* caseServer) {
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("MOLVRA_DATA_ROOT", (home.path() + "/root").toLocal8Bit());
  if (caseServer) qputenv("MOLVRA_CASESERVER", caseServer);
  QStandardPaths::setTestModeEnabled(true);
  App app(argc, argv);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
