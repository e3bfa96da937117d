// The plan windows in the running workbench: the plan toolbar's place, the
// management dialog opening a plan with the plan tool off, and the plan-type
// popup at the cursor.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>

#include "ActionManager.h"
#include "IniSetting.h"
#include "cases/CasesPanelHost.h"
#include "cases/SchemeManagementDialog.h"
#include "cases/SchemeSelectionDialog.h"
#include "cases/SchemeToolWidget.h"
#include "design/DesignPanelHost.h"
#include "design/TreatmentPlayWidget.h"
#include "design/TreatmentPlayBarWidget.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "plan/TreatmentPlanFB.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"
#include "widgets/EventRelayWidgets.h"
#include "widgets/tests/WidgetTestUtil.h"
#include "wizard/StateViewManager.h"
#include "workbench_fixture.h"

namespace {

// The plan block belongs to the function block manager and is only borrowed here. Both members
// stay empty until LoadCase runs, so a test that needs a plan calls it first.
class PlanWindowsWorkbenchTest : public WorkbenchFixture {
 protected:
  void TearDown() override {
    // The plan tool is switched off before the base fixture tears down, and the case folder goes
    // last. The error_code overload keeps a failed removal from throwing, and an empty path means
    // that no case was built.
    ActionManager::GetInstance()->GetAction(23)->setChecked(false);
    WorkbenchFixture::TearDown();
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  static void Spin() {
    // A fixed number of passes, not a wait for a condition: work that one pass queues for later
    // gets further passes to run in.
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
  }
  void LoadCase() {
    root_ = molvra::test::MakeTempDir("workbench-planwin");
    FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
    molvra::test::MovementCaseOptions options;
    options.toothResolution = 2;
    // The synthetic case is built into the manager's own data object, the one the tests later read
    // the mouth from.
    molvra::test::BuildMovementCase(*manager->GetMolvraData(), root_ + "/case_planwin", "case_planwin", options);
    plan_ = dynamic_cast<TreatmentPlanFB*>(manager->GetFunctionBlock(FB_TREATMENT_PLAN));
    ASSERT_NE(plan_, nullptr);
  }

  std::string root_;
  TreatmentPlanFB* plan_ = nullptr;
};

TEST_F(PlanWindowsWorkbenchTest, TheToolbarFloatsAtTheLowerRightFromTheAlignmentStepOn) {
  ShowWindow();
  SchemeToolWidget* tool = window_->Cases()->SchemeTool();
  EXPECT_FALSE(tool->isVisible());
  // The signal is emitted directly, which stands in for walking the wizard to the alignment step.
  emit StateViewManager::GetInstance()->ShowAlignTeethTool();
  Spin();
  EXPECT_TRUE(tool->isVisible());
  EXPECT_EQ(tool->size(), QSize(256, 60));
  ResizeTo(1000, 700);
  // The toolbar keeps 100 pixels to the right edge and 20 to the bottom: 1000 - 256 - 100 = 644
  // and 700 - 60 - 20 = 620.
  EXPECT_EQ(tool->pos(), QPoint(644, 620));
  for (int language : {0, 1}) {
    IniSetting::SetLanguage(language);
    SaveScreenshot(*window_, QString("plan_toolbar_over_view_%1").arg(language));
  }
  // The toolbar is drawn: its rounded translucent panel over the view.
  const QImage shot = RenderMasked(*window_);
  // The sample lies 25 pixels below the centre, close to the bottom edge of the 60 pixel high
  // panel. The toolbar's geometry is relative to its parent, so the parent's position is added to
  // reach the window's coordinates.
  const QColor inside = shot.pixelColor(tool->geometry().center() + QPoint(0, 25) + tool->parentWidget()->pos());
  EXPECT_GT(inside.lightness(), 100);
}

// With the playback strip shown the toolbar stands above it wherever the
// window is too narrow for both, so the lower jaw's create button stays free;
// with the strip hidden it is back at its place.
TEST_F(PlanWindowsWorkbenchTest, TheToolbarLeavesThePlaybackStripsButtonsFree) {
  ShowWindow();
  LoadCase();
  SchemeToolWidget* tool = window_->Cases()->SchemeTool();
  emit StateViewManager::GetInstance()->ShowAlignTeethTool();
  ResizeTo(1440, 900);
  Spin();
  ActionManager::GetInstance()->GetAction(23)->setChecked(true);  // staging
  Spin();
  TreatmentPlayBarWidget* lower = window_->Design()->TreatmentPlay()->LowerBar();
  ASSERT_TRUE(lower->isVisible());
  // A point near the strip's lower right corner, taken in global coordinates because the hit test
  // starts from the window and not from the strip.
  const QPoint create = lower->mapToGlobal(QPoint(lower->width() - 56, lower->height() - 20));
  EXPECT_EQ(OwnWidgetAt(window_.get(), create), lower);
  // The strip's rectangle is carried through global coordinates into those of the toolbar's
  // parent, since rectangles of different parents can't be compared directly.
  EXPECT_FALSE(tool->geometry().intersects(
      QRect(tool->parentWidget()->mapFromGlobal(lower->mapToGlobal(QPoint(0, 0))), lower->size())));
  // Making room upwards must not push the toolbar over the top edge.
  EXPECT_GE(tool->y(), 0);
  ActionManager::GetInstance()->GetAction(23)->setChecked(false);
  Spin();
  // The same margins as in the narrower window, here giving (1084, 820).
  EXPECT_EQ(tool->pos(), QPoint(1440 - 256 - 100, 900 - 60 - 20));
}

TEST_F(PlanWindowsWorkbenchTest, OpeningARowWithThePlanToolOffSwitchesItOn) {
  ShowWindow();
  LoadCase();
  plan_->InitFunctionBlock();
  plan_->OpenFunctionBlock();
  // The name is given before the plan is created, because creation returns it and the dialog's row
  // is looked up afterwards.
  plan_->SetTreatmentPlaneName("plan A");
  MouthObject* mouth = FunctionBlockManager::GetInstance()->GetMolvraData()->GetMouthObject();
  CoordinateSystem* frame = mouth->GetToothObject(8)->GetCoordinateSystem();
  vtkNew<vtkMatrix4x4> m;
  m->DeepCopy(frame->GetMatrix());
  // Element (0, 3) is the x translation, so tooth 8 moves by one unit. The change is made on a
  // copy and handed over through SetMatrix. It gives the plan a movement to divide into stages.
  m->SetElement(0, 3, m->GetElement(0, 3) + 1.0);
  frame->SetMatrix(m);
  ASSERT_EQ(plan_->CreateFinalStateTp(kUpperArch), "plan A");
  // Kept to check after reopening that the same plan came back.
  const int stages = plan_->GetPlanStepNum(kUpperArch);
  ASSERT_GT(stages, 0);
  // The plan is closed before its block, so the click on the row below has to bring back both.
  plan_->CloseTreatmentPlane();
  plan_->CloseFunctionBlock();

  QAction* tool = ActionManager::GetInstance()->GetAction(23);
  QAction* attachments = ActionManager::GetInstance()->GetAction(30);
  ASSERT_FALSE(tool->isChecked());
  // Switched on beforehand so that the later switch-off can be observed.
  attachments->setChecked(true);
  SchemeManagementDialog* dialog = window_->Cases()->SchemeManagement();
  // The list is refreshed first, so that a row exists for the plan just created.
  dialog->UpdateSchemeList();
  MineFrame* row = dialog->findChild<MineFrame*>("SchemeFrame1");
  ASSERT_NE(row, nullptr);
  QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
  // Checked before any event processing: the press itself must switch the tool on and load the
  // stages.
  EXPECT_TRUE(tool->isChecked());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(plan_->GetPlanStepNum(kUpperArch), stages);
  // The displays follow the plan only once the opening has finished.
  EXPECT_TRUE(attachments->isChecked());
  // The queued part of the opening runs here, and the attachment display changes only now.
  Spin();
  EXPECT_FALSE(attachments->isChecked());
  EXPECT_FALSE(ActionManager::GetInstance()->GetAction(6)->isChecked());
  EXPECT_TRUE(row->styleSheet().contains("SchemeSelected"));

  // A plan with attachments and no IPR: the attachment display on, IPR off.
  ActionManager::GetInstance()->GetAction(6)->setChecked(true);
  emit dialog->existAttachmentAndIPR(true, false);
  Spin();
  EXPECT_TRUE(attachments->isChecked());
  EXPECT_FALSE(ActionManager::GetInstance()->GetAction(6)->isChecked());
}

TEST_F(PlanWindowsWorkbenchTest, ThePlanTypePopupOpensAboveTheCursor) {
  ShowWindow();
  QCursor::setPos(500, 400);
  // The window system may apply the new cursor position with a delay, and the popup is placed from
  // it, so the test waits until the position is reported back.
  ASSERT_TRUE(QTest::qWaitFor([] { return QCursor::pos() == QPoint(500, 400); }, 30000));
  SchemeSelectionDialog* popup = window_->Cases()->SchemeSelection();
  window_->Cases()->ShowSchemeSelectionDialog(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
  // The popup's corner lies 45 pixels left of the cursor and 158 above it: 500 - 45 = 455 and 400
  // - 158 = 242.
  EXPECT_EQ(popup->pos(), QPoint(455, 242));
  // A click elsewhere hides it without a choice.
  QSignalSpy automatic(popup, &SchemeSelectionDialog::AutoGenerateScheme);
  QSignalSpy fallback(popup, &SchemeSelectionDialog::CreateDefaultScheme);
  // The negative offset puts the click outside the popup's own area, although the event is
  // delivered to the popup.
  QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
  Spin();
  EXPECT_FALSE(popup->isVisible());
  // Counts can't be negative, so a sum of zero means that neither signal was sent.
  EXPECT_EQ(automatic.count() + fallback.count(), 0);
}

}  // namespace
