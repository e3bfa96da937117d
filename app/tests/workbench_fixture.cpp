/*
 * Support code for the workbench tests: it puts the process-wide singletons back to a known state,
 * builds and drives a window, and turns what happened into string lists that a test can compare.
 * The reset runs both before the window is built and after it is destroyed, because the action
 * states, blocks and operate step outlive any one window.
 */
#include "workbench_fixture.h"

#include <QAction>
#include <QApplication>
#include <QResizeEvent>
#include <QTest>

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include "ActionManager.h"
#include "IniSetting.h"
#include "MineProgressDialog.h"
#include "VTKOpenGLWidget.h"
#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "net/tests/CaseServerFixture.h"

QList<QWidget*> AllPanels(const MainWindow& window) {
  QList<QWidget*> panels = window.ParentlessWindows();
  // A child that is a window of its own is left out here; only widgets embedded in the view count.
  for (QObject* child : window.View()->children())
    if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) panels << widget;
  return panels;
}

BoxRecorder::BoxRecorder(int answer) {
  // The runner holds `this`, so the destructor has to take it out before `boxes` goes away.
  SetWorkbenchMessageRunner([this, answer](const QString& title, const QString& content, bool withCancel) {
    boxes.append({title, content, withCancel});
    return answer;
  });
}

BoxRecorder::~BoxRecorder() { SetWorkbenchMessageRunner(nullptr); }

void ResetWorkbenchProcessState() {
  ActionManager::GetInstance()->UncheckAll();
  FunctionBlockManager::GetInstance()->CloseCaseData();
  FunctionBlockManager::GetInstance()->SetOperateStep(0);
}

QStringList WorkbenchState(const MainWindow& window) {
  QStringList state;
  FunctionBlockManager* blocks = FunctionBlockManager::GetInstance();
  for (int type = 0; type <= FB_OUTPUT_TREATMENT_VIDEO; ++type)
    if (blocks->IsOpenFunctionBlcok(static_cast<FunctionBlockType>(type))) state << QString("block %1").arg(type);
  // isHidden() rather than !isVisible(): children of a window not yet shown are never visible, but
  // count as hidden only when hidden explicitly.
  for (QWidget* panel : AllPanels(window))
    if (!panel->isHidden()) state << QString("shown ") + panel->metaObject()->className();
  for (int id = 0; id <= 33; ++id)
    if (QAction* action = ActionManager::GetInstance()->GetAction(id); action && action->isChecked())
      state << QString("action %1").arg(id);
  return state;
}

void WorkbenchFixture::SetUp() {
  ResetWorkbenchProcessState();
  MineProgressDialog::SetReportPauseMs(0);
  window_ = std::make_unique<MainWindow>();
}

void WorkbenchFixture::TearDown() {
  window_.reset();
  ResetWorkbenchProcessState();
}

void WorkbenchFixture::ResizeTo(int width, int height) {
  window_->resize(width, height);
  // Qt holds back the resize event of a hidden widget until it is shown, so one is sent directly;
  // its old size is always 800 x 600, whatever the window had.
  QResizeEvent event(QSize(width, height), QSize(800, 600));
  QApplication::sendEvent(window_.get(), &event);
}

void WorkbenchFixture::ShowWindow() {
  window_->resize(1000, 700);
  window_->show();
  // A failed ASSERT leaves only this helper; the calling test runs on.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
}

void WriteCaseScan(const QString& caseId) {
  const QString folder = IniSetting::GetWorkFolder() + "/" + caseId;
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile scan(folder + "/s0.stl");
  ASSERT_TRUE(scan.open(QIODevice::WriteOnly | QIODevice::Truncate));
  scan.write("solid s0\nendsolid s0\n");
}

QStringList SyncRequests(const CaseServerProcess& server) {
  QStringList requests;
  for (const QJsonObject& entry : server.RequestLog()) {
    const QString path = entry.value("path").toString();
    if (path.startsWith("/case/client/getPcFiles/") || path == "/case/fileInfo/qiNiuToken" ||
        path == "/objects/upload" || path == "/case/client/saveCaseFiles")
      requests << entry.value("method").toString() + " " + path;
  }
  return requests;
}
