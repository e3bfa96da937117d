#pragma once

#include <QProcess>

#if defined(__linux__)
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

// A process started by a test that ends with the test: on Linux the child
// asks the kernel, before it runs its program, for SIGKILL once the thread
// that started it ends (start it from the test's main thread), so a test
// that aborts or is killed leaves no child running. A child whose test has
// already gone by then ends at once. Elsewhere a plain QProcess.
class TestChildProcess : public QProcess {
 public:
#if defined(__linux__)
  TestChildProcess() : m_test(getpid()) {}

 protected:
  // Runs in the child, between fork and exec: only async-signal-safe calls.
  void setupChildProcess() override {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != m_test) _exit(127);
  }

 private:
  pid_t m_test;
#endif
};
