#include "workbench_fixture.h"

#include <QApplication>
#include <QResizeEvent>
#include <QTest>

#include "ActionManager.h"
#include "MineProgressDialog.h"
#include "VTKOpenGLWidget.h"
#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"

QList<QWidget*> AllPanels(const MainWindow& window) {
  QList<QWidget*> panels = window.ParentlessWindows();
  for (QObject* child : window.View()->children())
    if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) panels << widget;
  return panels;
}

BoxRecorder::BoxRecorder(int answer) {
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

void WorkbenchFixture::SetUp() {
  ResetWorkbenchProcessState();
  MineProgressDialog::SetReportPauseMs(0);
  window_ = std::make_unique<MainWindow>();
  PanelTraceStart();
}

void WorkbenchFixture::TearDown() {
  PanelTraceStop();
  window_.reset();
  ResetWorkbenchProcessState();
}

void WorkbenchFixture::ResizeTo(int width, int height) {
  window_->resize(width, height);
  QResizeEvent event(QSize(width, height), QSize(800, 600));
  QApplication::sendEvent(window_.get(), &event);
}

void WorkbenchFixture::ShowWindow() {
  window_->resize(1000, 700);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
}
