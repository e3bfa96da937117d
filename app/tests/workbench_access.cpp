/*
 * Supplies what tests need to drive a whole main window: widget lists read from its members, a
 * recorder that answers message boxes, and a fixture that builds one window per test. The action
 * and function-block singletons outlive each window, so the fixture resets them before building
 * one and again after destroying it. The recorder hooks in through one shared runner, so it has to
 * exist before the step that raises a box.
 */
#include "workbench_access.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "ActionManager.h"
#include "core/FunctionBlockManager.h"

#include "VTKOpenGLWidget.h"
#include "cases/SchemeExportSTLDialog.h"
#include "cases/SchemeExportTypeDialog.h"
#include "cases/SchemeExportVideoDialog.h"
#include "cases/SchemeListFramelessWidget.h"
#include "cases/SchemeManagementDialog.h"
#include "cases/SchemeSelectionDialog.h"
#include "cases/SubmitSchemeFramelessWidget.h"
#include "design/AdjustCoordinateSystemFramelessWidget.h"
#include "design/AutoPlayIntro.h"
#include "design/BoltonFramelessWidget.h"
#include "design/ExtractFramelessWidget.h"
#include "design/MovementAmountFramelessWidget.h"
#include "design/SaveTargetFramelessWidget.h"
#include "design/ToothWidthFramelessWidget.h"
#include "widgets/DataSyncProgressDialog.h"

namespace {
// QVTKOpenGLNativeWidget needs its surface format before the application.
const bool kFormatSet = [] {
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat(false));
  return true;
}();
}  // namespace

QList<QWidget*> WorkbenchTestAccess::ParentlessWindows() const {
  return {w.mAutoPlayIntro,
          w.mSaveTargetFramelessWidget,
          w.mExtractFramelessWidget.data(),
          w.mBoltonFramelessWidget,
          w.mMovementAmountFramelessWidget,
          w.mToothWidthFramelessWidget,
          w.mAdjustCoordinateSystemFramelessWidget,
          w.mSchemeManagementDialog,
          w.mSchemeSelectionDialog,
          w.mMineProgressDialog,
          w.mDataSyncProgressDialog,
          w.mSchemeExportTypeDialog,
          w.mSchemeExportSTLDialog,
          w.mSchemeExportVideoDialog,
          w.mSubmitSchemeFramelessWidget,
          w.mSchemeListFramelessWidget};
}

// Widgets nested inside a panel are left out, because children() does not descend; so is a child
// of the view that is a window of its own.
QList<QWidget*> WorkbenchTestAccess::AllPanels() const {
  QList<QWidget*> panels = ParentlessWindows();
  // Every direct child of the view is a panel (or the hidden temp button).
  for (QObject* child : w.mVTKOpenGLWidget->children())
    if (auto* widget = qobject_cast<QWidget*>(child); widget && widget->isWindow() == false) panels << widget;
  return panels;
}

BoxRecorder::BoxRecorder(int answer) {
  // The runner keeps a pointer to this recorder, so the destructor must clear it before the list
  // goes away.
  SetWorkbenchMessageRunner([this, answer](const QString& title, const QString& content, bool withCancel) {
    boxes.append({title, content, withCancel});
    return answer;
  });
}

BoxRecorder::~BoxRecorder() { SetWorkbenchMessageRunner(nullptr); }

namespace {
void ResetProcessState() {
  ActionManager::GetInstance()->UncheckAll();
  FunctionBlockManager::GetInstance()->CloseCaseData();
  FunctionBlockManager::GetInstance()->SetOperateStep(0);
}
}  // namespace

void WorkbenchFixture::SetUp() {
  ResetProcessState();
  MineProgressDialog::SetReportPauseMs(0);
  window_ = std::make_unique<MainWindow>();
  // Tracing starts after the window is built and stops before it is destroyed, which keeps
  // construction and destruction out of the trace.
  PanelTraceStart();
}

void WorkbenchFixture::TearDown() {
  PanelTraceStop();
  window_.reset();
  ResetProcessState();
}

void WorkbenchFixture::ResizeTo(int width, int height) {
  // A hidden widget gets no resize event until it is shown, so one is sent by hand and handled
  // before this returns. The old size in it is a fixed 800 x 600, whatever the window really had.
  window_->resize(width, height);
  QResizeEvent event(QSize(width, height), QSize(800, 600));
  QApplication::sendEvent(window_.get(), &event);
}

void WorkbenchFixture::ShowWindow() {
  window_->resize(1000, 700);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
}
