/*
 * Gives each settings test its own state on disk: the per-user folders are wiped, the cached
 * language is dropped and the template folder points at a new temporary directory. Derived tests
 * then place a template or a user copy through the write helpers, which also drop the cached
 * language. A derived SetUp() must call this one before it writes anything, because the wipe would
 * remove it.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "IniSetting.h"

// Fresh per-user folders and an empty program folder for each test.
class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).removeRecursively();
    IniSetting::ForgetLanguage();
    ASSERT_TRUE(programDir_.isValid());
    IniSetting::SetTemplateFolder(programDir_.path());
  }
  // The temporary folder goes away with the fixture, so IniSetting must stop pointing at it.
  void TearDown() override { IniSetting::SetTemplateFolder(QString()); }

  static void WriteFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    // A file written here was changed outside the program.
    IniSetting::ForgetLanguage();
  }
  // A missing file and an empty one both give an empty array.
  static QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  void WriteTemplate(const QByteArray& text) { WriteFile(programDir_.path() + "/vtkTraining.dll", text); }
  static void WriteUserCopy(const QByteArray& text) {
    WriteFile(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/vtkTraining.dll", text);
  }

  QTemporaryDir programDir_;
};
