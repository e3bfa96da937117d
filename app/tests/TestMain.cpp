// One Qt application for each of the program's test programs, with a
// temporary home and Qt's standard-paths test mode, so no test touches the
// real user's files. Programs that show no window (MOLVRA_TEST_CORE_APP)
// get a core application and need no display.
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>

#ifdef MOLVRA_TEST_CORE_APP
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#include <QApplication>
#include <QSurfaceFormat>

#include <QVTKOpenGLNativeWidget.h>
using TestApplication = QApplication;
#endif

#include "tests/support/TestOutput.h"

#ifndef MOLVRA_TEST_PROGRAM
#define MOLVRA_TEST_PROGRAM "app_tests"
#endif

namespace {

class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    home_ = QString::fromStdString(molvra::test::MakeTempDir(std::string(MOLVRA_TEST_PROGRAM) + "-home"));
    qputenv("HOME", home_.toLocal8Bit());
    qputenv("MOLVRA_DATA_ROOT", (home_ + "/root").toLocal8Bit());
    qunsetenv("QT_SCALE_FACTOR");
    QStandardPaths::setTestModeEnabled(true);
#ifndef MOLVRA_TEST_CORE_APP
    // The 3-D view needs its surface format before the application, the
    // web pages shared GL contexts; the pages draw without a GPU here.
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat(false));
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
      qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-gpu-compositing");
#endif
    static int argc = 1;
    static char name[] = MOLVRA_TEST_PROGRAM;
    static char* argv[] = {name, nullptr};
    app_ = new TestApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;
    QDir(home_).removeRecursively();
  }

 private:
  QString home_;
  TestApplication* app_ = nullptr;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

}  // namespace
