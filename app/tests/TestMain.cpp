// One Qt application for the whole test program, with a temporary home and
// Qt's standard-paths test mode, so no test touches the real user's files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include "tests/support/TestOutput.h"

namespace {

class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    home_ = QString::fromStdString(molvra::test::MakeTempDir("molvra-app-home"));
    qputenv("HOME", home_.toLocal8Bit());
    qputenv("MOLVRA_DATA_ROOT", (home_ + "/root").toLocal8Bit());
    qunsetenv("QT_SCALE_FACTOR");
    QStandardPaths::setTestModeEnabled(true);
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;
    QDir(home_).removeRecursively();
  }

 private:
  QString home_;
  QApplication* app_ = nullptr;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

}  // namespace
