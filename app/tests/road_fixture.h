#pragma once

// The road of one case as a user walks it: the local case server serving the
// demo store (the scans-only and the designed sample case) on a free port,
// a scratch work folder, the sign-in window, the home page and the case list.
#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include "net/tests/CaseServerFixture.h"

class LoginFramelessWidget;
class MainPageDialog;
class MainWindow;
class PatientListWidget;
class QWidget;

// Every box shown on the road (the workbench's boxes and the pages' own
// modal boxes), answered with confirm.
struct RoadBox {
  QString title;
  QString content;
};

class RoadFixture : public ::testing::Test {
 protected:
  RoadFixture();
  ~RoadFixture() override;
  void SetUp() override;
  void TearDown() override;

  // Types the account and password into the sign-in window and clicks sign
  // in; true once the home page shows.
  bool SignIn(const QString& account = "demo", const QString& password = "demo1234");
  // From the home page (or the workbench's logo back to the list): opens the
  // case list, double-clicks the row with this alias; true once the workbench
  // shows the case.
  bool OpenFromList(const QString& alias, int timeoutMs = 120000);
  // The case list window, shown or not; null before it was first opened.
  PatientListWidget* CaseList() const;

  MainPageDialog* Home() const;
  MainWindow* Workbench() const;
  // The work folder's folder of a case.
  QString CaseFolder(const QString& caseId) const;
  // Grabs the widget into build/test-output/road/<name>.png; returns the
  // picture's path.
  QString Shot(QWidget* widget, const QString& name) const;
  QStringList BoxTexts() const;

  CaseServerProcess m_server;
  QTemporaryDir m_work;
  std::unique_ptr<LoginFramelessWidget> m_login;
  QList<RoadBox> m_boxes;

 private:
  void AnswerModalBox();
  QTimer m_boxTimer;
};
