// The playback strip in the running workbench on a designed case: a user
// moves a tooth, creates the default plan from the strip's create button and
// plays it to its end.
#include <gtest/gtest.h>

#include <QApplication>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>

#include "ActionManager.h"
#include "IniSetting.h"
#include "cases/CasesPanelHost.h"
#include "cases/SchemeExportTypeDialog.h"
#include "cases/SchemeManagementDialog.h"
#include "cases/SchemeSelectionDialog.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "design/DesignPanelHost.h"
#include "design/TreatmentPlayBarWidget.h"
#include "design/TreatmentPlayWidget.h"
#include "plan/TreatmentPlanFB.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"
#include "widgets/EventRelayWidgets.h"
#include "widgets/tests/WidgetTestUtil.h"
#include "workbench_fixture.h"

namespace {

class PlaybackWorkbenchTest : public WorkbenchFixture {
 protected:
  void SetUp() override {
    WorkbenchFixture::SetUp();
    language_ = IniSetting::GetLanguage();
    ShowWindow();
    root_ = molvra::test::MakeTempDir("workbench-playback");
    FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
    MolvraData* data = manager->GetMolvraData();
    molvra::test::MovementCaseOptions options;
    options.toothResolution = 2;
    molvra::test::BuildMovementCase(*data, root_ + "/case_playback", "case_playback", options);
    mouth_ = data->GetMouthObject();
    plan_ = dynamic_cast<TreatmentPlanFB*>(manager->GetFunctionBlock(FB_TREATMENT_PLAN));
    ASSERT_NE(plan_, nullptr);
  }
  void TearDown() override {
    ActionManager::GetInstance()->GetAction(23)->setChecked(false);
    IniSetting::SetLanguage(language_);
    WorkbenchFixture::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  static void Spin() {
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
  }
  static void Click(QWidget* widget, const QPoint& p) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, p);
  }

  // The user drags a front tooth 1 mm on top of the designed placement.
  void MoveATooth() {
    CoordinateSystem* frame = mouth_->GetToothObject(8)->GetCoordinateSystem();
    vtkNew<vtkMatrix4x4> m;
    m->DeepCopy(frame->GetMatrix());
    m->SetElement(0, 3, m->GetElement(0, 3) + 1.0);
    frame->SetMatrix(m);
  }
  // The upper bar's create button, then the plan type choice's default plan.
  void CreateTheUpperPlan() {
    TreatmentPlayBarWidget* upper = window_->Design()->TreatmentPlay()->UpperBar();
    ASSERT_EQ(upper->GetPlanState(), 0);
    SchemeSelectionDialog* dialog = window_->Cases()->SchemeSelection();
    // The choice is a popup: on the shared test display another program's
    // window may take the focus as it shows, and it closes, as on a desktop.
    for (int attempt = 0; attempt < 3 && !dialog->isVisible(); ++attempt) {
      window_->activateWindow();
      QTest::qWaitFor([&] { return window_->isActiveWindow(); }, 2000);
      Click(upper, {upper->width() - 56, upper->height() - 20});
      QTest::qWaitFor([&] { return dialog->isVisible(); }, 2000);
    }
    ASSERT_TRUE(dialog->isVisible());
    QTest::mouseClick(dialog->findChild<QPushButton*>("defaultBtn"), Qt::LeftButton);
    Spin();
    ASSERT_GT(plan_->GetPlanStepNum(kUpperArch), 0);
  }
  // The plan list's "new plan".
  void NewPlanFromTheList() {
    auto* add = window_->Cases()->SchemeManagement()->findChild<QPushButton*>("AddNewScheme");
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    Spin();
  }
  std::vector<std::string> PlanNames() {
    std::vector<FileInfoToUI> list;
    plan_->UpdateTreatmentList(list);
    std::vector<std::string> names;
    for (const FileInfoToUI& info : list) names.push_back(info.name);
    return names;
  }
  // The names on the plan list's selected rows.
  QStringList SelectedInTheList() {
    SchemeManagementDialog* list = window_->Cases()->SchemeManagement();
    QStringList selected;
    for (int n = 1; n <= 14; ++n) {
      auto* frame = list->findChild<MineFrame*>(QString("SchemeFrame%1").arg(n));
      auto* name = list->findChild<QLabel*>(QString("schemeName%1").arg(n));
      if (frame && name && !frame->isHidden() && frame->styleSheet().contains("SchemeSelected"))
        selected << name->text();
    }
    return selected;
  }

  std::string root_;
  int language_ = -1;
  MouthObject* mouth_ = nullptr;
  TreatmentPlanFB* plan_ = nullptr;
};

TEST_F(PlaybackWorkbenchTest, MoveAToothCreateTheDefaultPlanAndPlayItToTheEnd) {
  ActionManager::GetInstance()->GetAction(23)->setChecked(true);  // staging
  Spin();
  TreatmentPlayWidget* strip = window_->Design()->TreatmentPlay();
  ASSERT_TRUE(strip->isVisible());
  TreatmentPlayBarWidget* upper = strip->UpperBar();
  ASSERT_TRUE(upper->isVisible());
  EXPECT_EQ(upper->GetPlanState(), 0);

  MoveATooth();

  // Nothing of the workbench lies over the create button.
  const QPoint create = upper->mapToGlobal(QPoint(upper->width() - 56, upper->height() - 20));
  EXPECT_EQ(OwnWidgetAt(window_.get(), create), upper);
  Click(upper, {upper->width() - 56, upper->height() - 20});  // "create template"
  Spin();
  SchemeSelectionDialog* dialog = window_->Cases()->SchemeSelection();
  ASSERT_TRUE(dialog->isVisible());
  emit dialog->CreateDefaultScheme();  // the dialog's default choice
  dialog->hide();
  Spin();
  const int count = plan_->GetPlanStepNum(kUpperArch);
  ASSERT_GT(count, 0);
  EXPECT_EQ(upper->GetPlanState(), 1);
  EXPECT_EQ(upper->GetTotalStep(), count);
  EXPECT_EQ(strip->GetCurrentStep(), count);
  SaveScreenshot(*window_, "workbench_playback_created");

  Click(upper, {60, upper->height() - 20});  // origin
  Spin();
  ASSERT_EQ(strip->GetCurrentStep(), 0);
  QSignalSpy sent(strip, &TreatmentPlayWidget::SendStep);
  QSignalSpy stopped(strip, &TreatmentPlayWidget::PlaybackStopped);
  Click(upper, {upper->width() - 92, upper->height() - 21});  // play
  ASSERT_TRUE(stopped.wait(30000));
  ASSERT_EQ(sent.count(), count + 1);
  for (int k = 0; k <= count; ++k) EXPECT_EQ(sent.at(k).at(0).toInt(), k);
  EXPECT_EQ(plan_->GetCurrentStep(kUpperArch), count);
  EXPECT_EQ(upper->GetCurrentStep(), count);
  SaveScreenshot(*window_, "workbench_playback_played");
}

// The strip proposes the new plan's name from the open case's plans: what a
// closed case's plans made it skip is not carried into the next case.
TEST_F(PlaybackWorkbenchTest, TheNewPlanNameComesFromTheOpenCaseAfterACaseChange) {
  IniSetting::SetLanguage(1);
  ActionManager::GetInstance()->GetAction(23)->setChecked(true);  // staging
  Spin();
  TreatmentPlayWidget* strip = window_->Design()->TreatmentPlay();
  ASSERT_EQ(strip->GetSchemeName().toStdString(), "plan1");
  MoveATooth();
  CreateTheUpperPlan();
  EXPECT_EQ(plan_->GetTreatmentPlaneName(), "plan1");
  NewPlanFromTheList();
  ASSERT_EQ(strip->GetSchemeName().toStdString(), "plan2");
  CreateTheUpperPlan();
  // The first plan goes: "plan2" is the case's only plan, so the next new
  // plan is "plan3".
  plan_->DeleteTreatmentPlane("plan1");
  ASSERT_EQ(PlanNames(), std::vector<std::string>{"plan2"});
  NewPlanFromTheList();
  ASSERT_EQ(strip->GetSchemeName().toStdString(), "plan3");

  // Back to the list, and another case without plans, in the other language.
  window_->clearMainwindowEvent();
  IniSetting::SetLanguage(0);
  Spin();
  molvra::test::MovementCaseOptions options;
  options.toothResolution = 2;
  molvra::test::BuildMovementCase(*FunctionBlockManager::GetInstance()->GetMolvraData(), root_ + "/case_second",
                                  "case_second", options);
  mouth_ = FunctionBlockManager::GetInstance()->GetMolvraData()->GetMouthObject();
  ASSERT_TRUE(PlanNames().empty());
  ActionManager::GetInstance()->GetAction(23)->setChecked(true);
  Spin();
  EXPECT_EQ(strip->GetSchemeName().toStdString(), "方案1");
  MoveATooth();
  CreateTheUpperPlan();
  EXPECT_EQ(plan_->GetTreatmentPlaneName(), "方案1");
  EXPECT_EQ(PlanNames(), std::vector<std::string>{"方案1"});
}

// The proposed name came to hold another plan of the jaw (the list renamed
// the first plan to it): the block makes the new plan under the next free
// name, and the plan list marks and exports that plan, not the renamed one.
TEST_F(PlaybackWorkbenchTest, ThePlanListFollowsTheNameTheBlockGaveTheNewPlan) {
  IniSetting::SetLanguage(1);
  ActionManager::GetInstance()->GetAction(23)->setChecked(true);  // staging
  Spin();
  MoveATooth();
  CreateTheUpperPlan();
  NewPlanFromTheList();
  TreatmentPlayWidget* strip = window_->Design()->TreatmentPlay();
  ASSERT_EQ(strip->GetSchemeName().toStdString(), "plan2");
  // What the list's rename of a row does in the block.
  ASSERT_TRUE(plan_->RenameTreatmentName("plan1", "plan2"));
  MoveATooth();
  CreateTheUpperPlan();
  ASSERT_EQ(plan_->GetTreatmentPlaneName(), "plan3");
  ASSERT_EQ(PlanNames(), (std::vector<std::string>{"plan2", "plan3"}));
  EXPECT_EQ(SelectedInTheList().join(", ").toStdString(), "plan3");

  SchemeManagementDialog* list = window_->Cases()->SchemeManagement();
  QSignalSpy exported(list, &SchemeManagementDialog::ShowSchemeExportTypeDialog);
  WhenModal([this] { window_->Cases()->ExportType()->reject(); });
  QTest::mouseClick(list->findChild<QPushButton*>("SchemeExport"), Qt::LeftButton);
  ASSERT_EQ(exported.count(), 1);
  EXPECT_EQ(exported.at(0).at(0).toString().toStdString(), "plan3");
}

}  // namespace
