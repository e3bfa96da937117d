#pragma once

// The workbench window's test fixture and the recorder of its message boxes.
#include <gtest/gtest.h>

#include <QList>
#include <QStringList>
#include <QString>

#include <memory>

#include "MainWindow.h"
#include "WorkbenchLog.h"

// One box shown by the workbench.
struct ShownBox {
  QString title;
  QString content;
  bool withCancel = false;
};

// Records the boxes and answers each with `answer`.
class BoxRecorder {
 public:
  explicit BoxRecorder(int answer = 1);
  ~BoxRecorder();
  QList<ShownBox> boxes;
};

// Resets the process-wide action states, open blocks and operate step.
void ResetWorkbenchProcessState();

// Every panel on the view (the hidden temp button included) and every
// parentless window of the window's hosts.
QList<QWidget*> AllPanels(const MainWindow& window);

// What a user could see change: which blocks are open, which panels and
// windows are shown, which actions are checked.
QStringList WorkbenchState(const MainWindow& window);

class CaseServerProcess;

// Writes a small s0.stl into the work folder's folder of the case, so an
// upload of the case folder has a file to send.
void WriteCaseScan(const QString& caseId);
// The "METHOD path" of each data-sync request the server saw (file list,
// upload token, object uploads and file records), in order.
QStringList SyncRequests(const CaseServerProcess& server);

// A fresh workbench per test; the process-wide action states, open blocks
// and operate step are reset around it.
class WorkbenchFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Sends the window a resize to W x H without a window manager in between.
  void ResizeTo(int width, int height);
  void ShowWindow();

  std::unique_ptr<MainWindow> window_;
};
