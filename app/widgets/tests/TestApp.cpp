// One Qt application for the whole test program.
#include <gtest/gtest.h>

#include <QApplication>

namespace {

class WidgetsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qunsetenv("QT_SCALE_FACTOR");
    // QApplication keeps references to argc and argv for as long as it lives, so they are static
    // and not locals that would vanish when SetUp returns.
    static int argc = 1;
    static char name[] = "app_widgets_tests";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override { delete app_; }

 private:
  QApplication* app_ = nullptr;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WidgetsEnvironment);

}  // namespace
