#pragma once

// The main of a bench that shows the program's widgets: a scratch home and
// data root, Qt's test paths, no log output, then the registered benchmarks.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

// `caseServer`: the local case server program the bench starts, or null.
inline int RunGuiBenchmarks(int argc, char** argv, const char* caseServer) {
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("MOLVRA_DATA_ROOT", (home.path() + "/root").toLocal8Bit());
  if (caseServer) qputenv("MOLVRA_CASESERVER", caseServer);
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
