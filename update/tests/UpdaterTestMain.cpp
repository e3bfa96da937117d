// One application for the updater's tests, named as the updater so that its
// folders are derived as in the field, with a temporary home (and so temporary
// XDG folders) and a fixed time zone for the file-time checks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <ctime>

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
  qputenv("TZ", "Asia/Shanghai");
  tzset();
  qunsetenv("QT_SCALE_FACTOR");
  QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName("MolvraUpdate");
  QCoreApplication::setOrganizationName(QString());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
