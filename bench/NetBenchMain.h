#pragma once

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The main of the benchmarks that talk to the local case server: a scratch
// home and data folder, the server program next to the build, Qt's test paths,
// and no log output (the request front's lines would dominate the timing).
inline int RunNetBenchmarks(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("MOLVRA_DATA_ROOT", (home.path() + "/root").toLocal8Bit());
  qputenv("MOLVRA_CASESERVER", MOLVRA_CASESERVER_PROGRAM);
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication app(argc, argv);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
