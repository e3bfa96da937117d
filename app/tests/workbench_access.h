#pragma once

// Reads the main window's members for the workbench tests.
#include <gtest/gtest.h>

#include <QResizeEvent>
#include <QSurfaceFormat>

#include <memory>

#include <QVTKOpenGLNativeWidget.h>

#include "MainWindow.h"
#include "MineProgressDialog.h"
#include "PanelTrace.h"
#include "WorkbenchMessageBox.h"

class WorkbenchTestAccess {
 public:
  explicit WorkbenchTestAccess(MainWindow& window) : w(window) {}
  MainWindow& w;

  VTKOpenGLWidget* View() const { return w.mVTKOpenGLWidget; }
  QList<QWidget*> Exclusive() const { return *w.mExclusiveWidgets; }
  bool HasHandler(int id) const { return w.mActionHandlers.count(id) != 0; }
  std::size_t HandlerCount() const { return w.mActionHandlers.size(); }
  MineProgressDialog* Busy() const { return w.mMineProgressDialog; }
  QWidget* Viewpoint() const { return reinterpret_cast<QWidget*>(w.mViewpointControlWidget); }
  // Every panel, window and dialog the window built.
  QList<QWidget*> AllPanels() const;
  QList<QWidget*> ParentlessWindows() const;
  QStatusBar* Status() const { return w.statusBar_; }
  DataSync* Sync() const { return w.mDataSync.get(); }
};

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

// A fresh workbench per test; the process-wide action states, open blocks
// and operate step are reset around it.
class WorkbenchFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  WorkbenchTestAccess Access() { return WorkbenchTestAccess(*window_); }
  // Sends the window a resize to W x H without a window manager in between.
  void ResizeTo(int width, int height);
  void ShowWindow();

  std::unique_ptr<MainWindow> window_;
};
