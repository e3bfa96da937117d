#pragma once

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "SessionStore.h"
#include "WorkbenchMessageBox.h"
#include "net/NetworkRequestFrame.h"
#include "net/tests/CaseServerFixture.h"

// A case list test: English unless a test says otherwise, a clean list state,
// message boxes answered and recorded, the user's role chosen per test.
class CaseListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work_.isValid());
    IniSetting::SetWorkDir(work_.path());
    IniSetting::SetLanguage(1);
    CurrentCaseStore::GetInstance().Reset();
    CurrentCaseStore::GetInstance().SetPageInfo(0, 0);
    SessionStore::GetInstance().SetRoleId(QString());
    SessionStore::GetInstance().SetPermissions({});
    SetWorkbenchMessageRunner([this](const QString& title, const QString& content, bool) {
      boxes_ << title + ": " + content;
      return 1;
    });
  }
  void TearDown() override {
    SetWorkbenchMessageRunner(nullptr);
    IniSetting::SetWorkDir("Default");
    SessionStore::GetInstance().SetRoleId(QString());
  }
  static void SetRole(int n) { SessionStore::GetInstance().SetRoleId(SessionStore::RoleIdentifier(n)); }

  // The list requests the server saw since `from`, as "path?query" without
  // the leading "/".
  static QStringList ListTargets(const CaseServerProcess& server, int from = 0) {
    QStringList targets;
    const QList<QJsonObject> log = server.RequestLog();
    for (int i = from; i < log.size(); ++i) {
      const QString target = log[i].value("target").toString();
      if (target.contains("CaseList")) targets << target.mid(1);
    }
    return targets;
  }

  QTemporaryDir work_;
  QStringList boxes_;
};
