// The step display window: one per process, its jaw tabs, what closing and
// clearing keep, the playback strip filling it from the real plan block, and
// its look in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <filesystem>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include "IniSetting.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "design/StepDisplayButton.h"
#include "design/StepDisplayFramelessWidget.h"
#include "design/StepDisplayTitleBar.h"
#include "design/StepDisplayWidget.h"
#include "design/TreatmentPlayBarWidget.h"
#include "design/TreatmentPlayWidget.h"
#include "plan/TreatmentPlanFB.h"
#include "tests/support/OffscreenView.h"
#include "tests/support/SyntheticMovementCase.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

// Minimal content for a table: its single attachment is enough to tell a kept table from an
// emptied one.
StepDisplayData OneAttachment() {
  StepDisplayData data;
  data.attachments = {{13, 2, Paste, 1}};
  return data;
}

TEST(StepDisplayWindowTest, OneWindowPerProcessUnderItsName) {
  StepDisplayFramelessWidget* first = StepDisplayFramelessWidget::GetInstance();
  // The name is spoilt first, so the check below passes only if GetInstance sets it again on a
  // later call, not just on creation.
  first->setObjectName("renamed");
  EXPECT_EQ(StepDisplayFramelessWidget::GetInstance(), first);
  EXPECT_EQ(first->objectName(), "mStepDisplayWidget");
  EXPECT_EQ(first->size(), QSize(550, 744));
}

TEST(StepDisplayWindowTest, OnlyAClickOnATabAsksForARefill) {
  // The window is shared by all tests run in one process, so tables, tab and visibility carry over
  // from one test to the next.
  StepDisplayFramelessWidget* window = StepDisplayFramelessWidget::GetInstance();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QSignalSpy asked(window, &StepDisplayFramelessWidget::UpdateDisplayWidget);
  // Selecting a tab from code has to stay silent. If it emitted the signal, a fill that selects
  // its own tab would request another fill.
  window->TitleBar()->SelectJaw(false);
  window->TitleBar()->SelectJaw(true);
  EXPECT_EQ(asked.count(), 0);
  EXPECT_TRUE(window->TitleBar()->Tab(true)->isChecked());
  QTest::mouseClick(window->TitleBar()->Tab(false), Qt::LeftButton);
  // Must hold before the recorded arguments are read; the one argument is the jaw, false meaning
  // lower.
  ASSERT_EQ(asked.count(), 1);
  EXPECT_FALSE(asked.at(0).at(0).toBool());
  EXPECT_TRUE(window->TitleBar()->Tab(false)->isChecked());
  EXPECT_FALSE(window->TitleBar()->Tab(true)->isChecked());
  // The controller answers with the lower jaw's data: only that table shows.
  window->SetDisplayData(OneAttachment(), false);
  EXPECT_TRUE(window->Table(false)->isVisible());
  EXPECT_FALSE(window->Table(true)->isVisible());
  EXPECT_FALSE(window->Table(false)->IsUpper());
  window->hide();
}

TEST(StepDisplayWindowTest, ClosingKeepsTheContentAndClearingEmptiesBothTables) {
  StepDisplayFramelessWidget* window = StepDisplayFramelessWidget::GetInstance();
  window->SetTotalStep(12, true);
  window->SetDisplayData(OneAttachment(), true);
  window->show();
  // Closing must only hide the window: the same pointer is used again right away, and its tables
  // are expected to be unchanged.
  window->close();
  window->show();
  EXPECT_EQ(window->Table(true)->TotalStep(), 12);
  EXPECT_EQ(window->Table(true)->DisplayData().attachments.size(), 1);
  // Only the upper table was filled here, but clearing has to reach both, including anything an
  // earlier test left in the lower one.
  window->ClearDisplay();
  window->show();
  for (bool upper : {true, false}) {
    EXPECT_EQ(window->Table(upper)->TotalStep(), 0);
    EXPECT_TRUE(window->Table(upper)->DisplayData().attachments.isEmpty());
  }
  window->close();
}

TEST(StepDisplayWindowTest, TheStripFillsTheWindowFromThePlanOfTheAskedJaw) {
  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  MolvraData data;
  manager->SetRenderWindowManager(&molvra::test::OffscreenView::Shared().render);
  // The manager is a process-wide object while data is a local, so this pointer has to be taken
  // back before the test returns.
  manager->SetMolvraData(&data);
  const std::string root = molvra::test::MakeTempDir("stepdisplay");
  molvra::test::MovementCaseOptions options;
  options.toothResolution = 2;
  molvra::test::BuildMovementCase(data, root, "case_stepdisplay", options);
  MouthObject* mouth = data.GetMouthObject();
  // Resetting the frames of the teeth that exist leaves the later shift of tooth 11 as the only
  // movement, which the check for empty runs on the other teeth relies on.
  for (ToothID id : GetToothIDsOfArch(kBothArch))
    if (ToothObject* tooth = mouth->GetToothObject(id)) tooth->GetCoordinateSystem()->ResetTransform();
  auto* plan = dynamic_cast<TreatmentPlanFB*>(manager->GetFunctionBlock(FB_TREATMENT_PLAN));
  ASSERT_NE(plan, nullptr);
  plan->InitFunctionBlock();
  plan->OpenFunctionBlock();
  {
    // The inner block destroys the strip before the case is closed and the manager loses its data.
    TreatmentPlayWidget strip;
    StepDisplayFramelessWidget* window = StepDisplayFramelessWidget::GetInstance();
    // No plan: the lower table is emptied to a stage count of 0.
    window->SetTotalStep(7, false);
    // Seven stages and one attachment are loaded first, so the zeros below prove that the strip
    // really emptied the table.
    window->SetDisplayData(OneAttachment(), false);
    window->ShowUpperStepDispllayWidget(false);
    EXPECT_EQ(window->Table(false)->TotalStep(), 0);
    EXPECT_TRUE(window->Table(false)->DisplayData().attachments.isEmpty());
    EXPECT_TRUE(window->Table(false)->DisplayData().archMoveSteps.isEmpty());

    // Tooth 11 moved 0.9 mm: four stages of at most 0.25 mm.
    CoordinateSystem* frame = mouth->GetToothObject(FDIToToothID(11))->GetCoordinateSystem();
    vtkNew<vtkMatrix4x4> m;
    m->DeepCopy(frame->GetMatrix());
    // Element (0, 3) is the x translation. The change is made on a copy and handed over through
    // SetMatrix, not written into the frame's matrix in place.
    m->SetElement(0, 3, m->GetElement(0, 3) + 0.9);
    frame->SetMatrix(m);
    plan->SetTreatmentPlaneName("plan1");
    ASSERT_EQ(plan->CreateFinalStateTp(kUpperArch), "plan1");
    // Opened from the upper bar's step-display button: filled, then shown.
    window->hide();
    // Hidden and empty beforehand, so both the visibility and the content checked next must come
    // from the button's signal.
    window->ClearDisplay();
    emit strip.UpperBar()->ShowDisplayStepWidget(false);
    // Lets posted events run, including those posted by earlier ones, before the window is
    // examined.
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    StepDisplayWidget* table = window->Table(true);
    EXPECT_TRUE(window->TitleBar()->Tab(true)->isChecked());
    // 0.9 / 0.25 = 3.6, rounded up to 4 stages.
    EXPECT_EQ(table->TotalStep(), 4);
    const StepDisplayData& shown = table->DisplayData();
    EXPECT_EQ(shown.archMoveSteps.size(), 1);
    EXPECT_TRUE(shown.missingTeeth.isEmpty());
    EXPECT_TRUE(shown.unmovableTeeth.isEmpty());
    // One node for each of the 16 upper teeth: still teeth are listed too, with no runs.
    EXPECT_EQ(shown.toothMoves.size(), 16);
    for (const StepDisplayNodeInfo& node : shown.toothMoves) {
      if (node.fdi != 11) {
        EXPECT_TRUE(node.runs.isEmpty()) << node.fdi;
        continue;
      }
      ASSERT_EQ(node.runs.size(), 1);
      EXPECT_EQ(node.runs[0].startStep, 0);
      // The tooth moves until the plan ends, so the run closes at the last stage, 4.
      EXPECT_EQ(node.runs[0].endStep, 4);
    }
    // The lower tab asks the strip for the lower jaw, which has no plan.
    window->ShowUpperStepDispllayWidget(false);
    EXPECT_EQ(window->Table(false)->TotalStep(), 0);
    EXPECT_TRUE(window->Table(false)->isVisible());
    EXPECT_FALSE(table->isVisible());
    window->hide();
  }
  // The case is closed while its data is still registered; only then are the pointers cleared, so
  // that no later test meets a dangling one.
  manager->CloseCaseData();
  manager->SetMolvraData(nullptr);
  manager->SetRenderWindowManager(nullptr);
  std::error_code ec;
  // The error_code overload does not throw, so a folder that cannot be deleted does not fail the
  // test.
  std::filesystem::remove_all(root, ec);
}

// The parameter is the language setting: 0 also installs the Chinese translation, 1 runs on the
// untranslated English texts.
class StepDisplayScreenshotTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // Saved before it is overwritten, because TearDown puts it back for whatever runs next.
    m_language = IniSetting::GetLanguage();
    IniSetting::SetLanguage(GetParam());
    if (GetParam() == 0) {
      ASSERT_TRUE(m_chinese.load(":/Translations/Translations/Molvra_CN.qm"));
      QCoreApplication::installTranslator(&m_chinese);
    }
  }
  void TearDown() override {
    // Harmless for language 1, where nothing was installed: Qt just returns false. GoogleTest also
    // calls TearDown when an assertion in SetUp fails.
    QCoreApplication::removeTranslator(&m_chinese);
    IniSetting::SetLanguage(m_language);
  }
  // A member and not a local of SetUp, since Qt requires a translator to live as long as it is
  // installed.
  QTranslator m_chinese;
  int m_language = -1;
};

// Each language runs in a process of its own, so the legend is built in it.
TEST_P(StepDisplayScreenshotTest, AttachmentsAnIprBubbleACollisionAndTheBiteJump) {
  StepDisplayFramelessWidget* window = StepDisplayFramelessWidget::GetInstance();
  StepDisplayData data;
  data.attachments = {{16, 2, Paste, 1}, {16, 12, Remove, 1}, {13, 5, Exchange, 2}, {23, 3, Paste, 1}};
  data.iprs = {{11, 21, 8, 0.3}, {22, 23, 10, 0.2}};
  data.collisions = {{12, 11, 3, 5, 0.24, 9}};
  data.toothMoves = {{11, {{0, 6}}}, {21, {{2, 14}}}, {14, {{0, 4}, {8, 12}}}};
  data.archMoveSteps = {15};
  data.missingTeeth = {18};
  data.unmovableTeeth = {28};
  window->SetTotalStep(20, true);
  window->SetDisplayData(data, true);
  window->UpdateCurrentStep(7);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  StepDisplayWidget* table = window->Table(true);
  // Hovering is matched against the shapes recorded by the last paint, so the table has to be
  // painted before the mouse moves.
  table->grab();
  // Columns 7 and 8 are teeth 11 and 21; their IPR icon sits midway between the two lines, on the
  // line of stage 8.
  const QPoint icon(int(table->ColumnX(7) + (table->ColumnX(8) - table->ColumnX(7)) / 2), int(table->RowY(8)));
  SendMouse(table, QEvent::MouseMove, icon, Qt::NoButton, Qt::NoButton);
  ASSERT_TRUE(table->TipShown());
  EXPECT_EQ(table->TipText(), GetParam() == 0 ? QString::fromUtf8("在第 8 步减径 0.3 mm") : "Glaze 0.3 mm in step 8");
  const QString suffix = GetParam() == 0 ? "_cn" : "_en";
  // Taken while the bubble is still open, so that the picture includes it.
  SaveScreenshot(*window, "step_display" + suffix);
  const QImage shot = table->grab().toImage();
  // With 11 as the first tooth the bubble opens to the right of the icon, hence +17.
  EXPECT_EQ(shot.pixelColor(icon.x() + 17, icon.y() - 8), QColor(42, 56, 67));  // the bubble
  // Just right of tooth 12's line and below stage 6, which lies between the deepest stage 5 and
  // the end 9, where the collision has its full tint.
  const QColor band = shot.pixelColor(int(table->ColumnX(6)) + 5, int(table->RowY(6)) + 5);
  EXPECT_GT(band.red() - band.green(), 50);  // the collision
  // Column 3 is tooth 15, which has no data here, and ten pixels keep clear of its line, so the
  // band's exact colour can be compared.
  const QColor jump = shot.pixelColor(int(table->ColumnX(3)) + 10, int(table->RowY(15)));
  EXPECT_EQ(jump, QColor(255, 192, 172));
  window->hide();
}

INSTANTIATE_TEST_SUITE_P(Languages, StepDisplayScreenshotTest, ::testing::Values(0, 1));

}  // namespace
