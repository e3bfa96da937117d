// One Qt core application for the whole test program, with a temporary home
// and Qt's standard-paths test mode, so the settings the request front reads
// are the tests' own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "tests/support/TestOutput.h"

namespace {

class NetEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    home_ = QString::fromStdString(molvra::test::MakeTempDir("molvra-net-home"));
    qputenv("HOME", home_.toLocal8Bit());
    qputenv("MOLVRA_DATA_ROOT", (home_ + "/root").toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    static int argc = 1;
    static char name[] = "app_net_tests";
    static char* argv[] = {name, nullptr};
    app_ = new QCoreApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;
    QDir(home_).removeRecursively();
  }

 private:
  QString home_;
  QCoreApplication* app_ = nullptr;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new NetEnvironment);

}  // namespace
