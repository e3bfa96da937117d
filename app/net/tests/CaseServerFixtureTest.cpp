#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "CaseServerFixture.h"

namespace {

constexpr char kPidFileVariable[] = "MOLVRA_ABORTING_TEST_SERVER_PID_FILE";

// Whether the process runs (a zombie has ended).
bool Runs(qint64 pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

}  // namespace

// Run by the test below in a test process of its own: starts a case server,
// names it in the file, and aborts without stopping it.
TEST(CaseServerProcessDeathTest, DISABLED_StartsAServerAndAborts) {
  const QByteArray file = qgetenv(kPidFileVariable);
  if (file.isEmpty()) GTEST_SKIP() << "run by TheServerEndsWithItsTestProcess";
  static CaseServerProcess server;  // never destroyed: nothing stops it
  ASSERT_TRUE(server.StartScripted(R"({"rules":[]})")) << server.LastError().toStdString();
  std::ofstream(file.toStdString()) << server.ProcessId() << std::endl;
  std::abort();
}

// A test process that ends abruptly (an assertion that aborts, a kill) takes
// its case server with it, whatever it had left to clean up.
TEST(CaseServerProcessDeathTest, TheServerEndsWithItsTestProcess) {
#if !defined(__linux__)
  GTEST_SKIP() << "the parent-death signal is Linux's";
#endif
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("server.pid");
  QProcess test;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kPidFileVariable, file);
  // The aborting process cannot remove its temporary home and server
  // folders; made inside this one, they go with it.
  environment.insert("TMPDIR", dir.path());
  test.setProcessEnvironment(environment);
  test.setProcessChannelMode(QProcess::MergedChannels);
  test.start(QCoreApplication::applicationFilePath(),
             {"--gtest_also_run_disabled_tests", "--gtest_filter=CaseServerProcessDeathTest.DISABLED_*"});
  ASSERT_TRUE(test.waitForFinished(60000)) << test.readAll().toStdString();
  EXPECT_EQ(test.exitStatus(), QProcess::CrashExit) << test.readAll().toStdString();
  qint64 pid = -1;
  std::ifstream(file.toStdString()) >> pid;
  ASSERT_GT(pid, 0) << "the server did not start in the aborting test: " << test.readAll().toStdString();
  QElapsedTimer clock;
  clock.start();
  while (Runs(pid) && clock.elapsed() < 10000) QThread::msleep(20);
  EXPECT_FALSE(Runs(pid)) << "case server " << pid << " outlived its test process";
  if (Runs(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
}
