// The trimming step's tool column and its five tool panels over the real
// repair block: which panel shows, which tool the block takes, the brush
// values, and what each button and link sends.
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <vector>

#include "prepare/RepairModelFB.h"
#include "tests/support/SyntheticRepairScans.h"
#include "widgets/PaintedButtons.h"
#include "widgets/StyledControls.h"
#include "wizard/FillHoleWidget.h"
#include "wizard/GrindGumWidget.h"
#include "wizard/LassoRemovalWidget.h"
#include "wizard/StateViewManager.h"
#include "wizard/TrimModelToolbarWidget.h"
#include "wizard/TrimModelWidget.h"
#include "wizard/tests/PrepPanelFixture.h"

// Makes PolishingType storable in a QVariant. ClickingTheCheckedModeSendsItAgain needs this to
// read the spied signal argument back with value<PolishingType>(); without the declaration that
// call does not compile.
Q_DECLARE_METATYPE(PolishingType)

namespace {

// Checked() walks this list and reports names in this order. A tool button left out here would go
// unnoticed, so two checked tools could pass for one.
const char* const kToolButtons[] = {"btnTrim", "btnGrind", "btnFillHole", "btnRemoveBrackets", "btnRemoveAttaches"};

// Drives the toolbar through the wizard's signals or mouse clicks, then reads back emissions,
// shown panels, checked buttons and the block's tool. SpyOnToolbar() has to run before Emitted();
// without it there are no spies and Emitted() returns an empty vector, not six zeros.
class TrimToolsTest : public PrepPanelFixture {
 protected:
  TrimModelToolbarWidget* Toolbar() { return Host().TrimToolbar(); }
  QPushButton* Tool(const char* name) { return Child<QPushButton>(Toolbar(), name); }

  // Emissions of the column's six signals since the last call, in declaration order.
  std::vector<int> Emitted() {
    std::vector<int> counts;
    for (auto& spy : m_spies) {
      counts.push_back(spy->count());
      // Clearing after reading makes every call report just what happened since the previous one,
      // so a test can call Emitted() after each action and compare small exact vectors.
      spy->clear();
    }
    return counts;
  }
  void SpyOnToolbar() {
    // Dropping the old spies restarts the counts from zero. A spy records from its construction
    // on, so anything emitted before this call is not counted.
    m_spies.clear();
    // This order defines the indexes used in the expected vectors: 0 trim, 1 grind, 2 fill hole, 3
    // brackets, 4 attaches, 5 hide. The first five also match the panel order of ShownPanels(),
    // which lets one index serve both checks.
    for (auto signal :
         {&TrimModelToolbarWidget::ShowGenerateSegmentationLineWidget, &TrimModelToolbarWidget::ShowGrindGumWidget,
          &TrimModelToolbarWidget::ShowFillHoleWidget, &TrimModelToolbarWidget::ShowRemoveBracketWidget,
          &TrimModelToolbarWidget::ShowRemoveAttachWidget, &TrimModelToolbarWidget::HideTrimModelToolbarCurrentWidget})
      m_spies.push_back(std::make_unique<QSignalSpy>(Toolbar(), signal));
  }
  // Whether each of the five tool panels is shown, in the toolbar's order.
  std::vector<bool> ShownPanels() {
    std::vector<bool> shown;
    // isVisible() is true only when the panel's ancestors are shown too, so a panel inside a
    // hidden parent counts as not shown.
    for (QWidget* panel : Host().ExclusivePanels()) shown.push_back(panel->isVisible());
    return shown;
  }
  QStringList Checked() {
    QStringList names;
    for (const char* name : kToolButtons)
      if (Tool(name)->isChecked()) names << name;
    return names;
  }
  // The wizard entering or leaving the trimming step.
  void TrimStep(bool shown) {
    // Tests check the result right after this helper, without running an event loop, so they rely
    // on the connected slots having finished when the two emissions return.
    emit StateViewManager::GetInstance()->ShowTrimModelToolbarWidget(shown);
    emit StateViewManager::GetInstance()->ShowTrimModelToolbarCurrentWidget(shown);
  }
  QPushButton* Link(QWidget* panel) { return Child<QPushButton>(panel, "btnOperationVideo"); }

  // Held by pointer because a QSignalSpy is a QObject and cannot be copied or moved when the
  // vector grows.
  std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

TEST_F(TrimToolsTest, EachToolShowsOnlyItsPanelAndSelectsItsRepairTool) {
  TrimStep(true);
  ASSERT_TRUE(Toolbar()->isVisible());
  // Spying starts after the step is entered, because entering selects the trim tool by itself and
  // that emission would add to the first row's counts.
  SpyOnToolbar();
  struct Row {
    const char* button;
    int signal;     // index into Emitted()
    int operation;  // the repair block's tool
  };
  // The last two tools are numbered the other way round in the block.
  const Row rows[] = {{"btnGrind", 1, 1},
                      {"btnFillHole", 2, 2},
                      {"btnRemoveBrackets", 3, 4},
                      {"btnRemoveAttaches", 4, 3},
                      {"btnTrim", 0, 0}};
  // Trim comes last in the rows because it is already checked on entry, and a click on a checked
  // tool emits nothing. By its turn another tool is checked, so the click is a real change.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.button);
    QTest::mouseClick(Tool(row.button), Qt::LeftButton);
    // For btnRemoveBrackets, for example, the signal index 3 gives {0, 0, 0, 1, 0, 0} and the
    // fourth panel shown, while the block is expected to take tool 4.
    std::vector<int> expected(6, 0);
    expected[row.signal] = 1;
    EXPECT_EQ(Emitted(), expected);
    EXPECT_EQ(block->GetOperateType(), row.operation);
    std::vector<bool> shown(5, false);
    shown[row.signal] = true;
    EXPECT_EQ(ShownPanels(), shown);
    EXPECT_EQ(Checked(), QStringList{row.button});
  }
}

TEST_F(TrimToolsTest, ClickingTheCheckedToolChangesNothing) {
  TrimStep(true);
  QTest::mouseClick(Tool("btnGrind"), Qt::LeftButton);
  SpyOnToolbar();
  block->SetOperateType(2);  // so that a second selection would show
  // The block now holds 2 while the checked button stands for 1. If this click selected the tool
  // again, the block would go back to 1 and a count would appear.
  QTest::mouseClick(Tool("btnGrind"), Qt::LeftButton);
  EXPECT_EQ(Emitted(), std::vector<int>(6, 0));
  EXPECT_EQ(block->GetOperateType(), 2);
  EXPECT_EQ(Checked(), QStringList{"btnGrind"});
}

TEST_F(TrimToolsTest, LeavingClearsTheToolAndEnteringAgainStartsWithTrimming) {
  TrimStep(true);
  QTest::mouseClick(Tool("btnFillHole"), Qt::LeftButton);
  ASSERT_EQ(block->GetOperateType(), 2);
  SpyOnToolbar();

  TrimStep(false);
  // The sixth count is the hide signal, sent once although a single panel was open. The extra
  // parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(Emitted(), (std::vector<int>{0, 0, 0, 0, 0, 1}));
  EXPECT_TRUE(Checked().isEmpty());
  EXPECT_EQ(ShownPanels(), std::vector<bool>(5, false));
  EXPECT_FALSE(Toolbar()->isVisible());

  TrimStep(true);
  // Fill hole was the last tool used, yet the first signal is the one sent: the choice made before
  // leaving is not remembered.
  EXPECT_EQ(Emitted(), (std::vector<int>{1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Checked(), QStringList{"btnTrim"});
  EXPECT_EQ(ShownPanels(), (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(block->GetOperateType(), 0);

  // Already on the trim tool: nothing goes out.
  Toolbar()->ShowTrimModelToolbarCurrentWidget(true);
  EXPECT_EQ(Emitted(), std::vector<int>(6, 0));
}

// The cutting line of the visible lower jaw, drawn by clicks as a user does.
TEST_F(TrimToolsTest, TrimmingPanelRedrawsAndCutsTheVisibleJawsLine) {
  const molvra::test::TrimJaw jaw = molvra::test::MakeTrimJaw(kLowerArch);
  SetJaw(kLowerArch, jaw.mesh);
  Open();
  TrimStep(true);
  ASSERT_EQ(block->GetOperateType(), 0);
  manager.OnArchVisible(kLowerArch);
  LookAt(CVector3d(0, 0, 22), CVector3d(0, 1, 0), CVector3d(0, 0, 1), 30);
  const auto drawLine = [&] {
    const std::vector<CVector3d> points = molvra::test::TrimLinePoints(jaw, 24);
    for (const CVector3d& p : points) ClickAt(p);
    // A second click on the first of the 24 points is what closes the loop; the assertion below
    // stops the helper if it stayed open.
    ClickAt(points.front());
    ASSERT_TRUE(block->GetLineClosed(kLowerArch));
  };
  drawLine();
  // A failed ASSERT inside the lambda returns from the lambda alone. This check is what ends the
  // test, so that the panel's buttons are not pressed on an unfinished line.
  ASSERT_FALSE(HasFatalFailure());
  TrimModelWidget* panel = Host().TrimModel();
  ASSERT_TRUE(panel->isVisible());

  // Reset must leave neither a closed line nor any control point, since the second drawLine()
  // clicks the same points and has to start from nothing.
  QTest::mouseClick(Child<QPushButton>(panel, "btnReset"), Qt::LeftButton);
  EXPECT_FALSE(block->GetLineClosed(kLowerArch));
  EXPECT_TRUE(block->GetControlPoints(kLowerArch).empty());

  drawLine();
  ASSERT_FALSE(HasFatalFailure());
  // Both counts are read after the second line is drawn and just before the cut. Comparing against
  // them isolates what the confirm button does from whatever the drawing added.
  const vtkIdType cells = Mesh(kLowerArch)->GetNumberOfCells();
  const std::size_t entries = block->GetUndoCount();
  QTest::mouseClick(Child<QPushButton>(panel, "btnConfirm"), Qt::LeftButton);
  EXPECT_LT(Mesh(kLowerArch)->GetNumberOfCells(), cells);
  // The whole cut is one entry in the history, so one undo step is enough to take it back.
  EXPECT_EQ(block->GetUndoCount(), entries + 1);
  Close();
}

TEST_F(TrimToolsTest, TrimmingPanelOffersNoAutomaticLineNorPreview) {
  TrimStep(true);
  TrimModelWidget* panel = Host().TrimModel();
  ASSERT_TRUE(panel->isVisible());
  QSignalSpy automatic(panel, &TrimModelWidget::triggerAutoCalCuttingLine);
  QPushButton* ai = Child<QPushButton>(panel, "btnAiGenerate");
  EXPECT_TRUE(ai->isVisible());
  EXPECT_FALSE(ai->isEnabled());
  // Qt does not deliver mouse input to a disabled button, so the click has to end without the
  // signal. The spy was set up first, which gives the zero count below its meaning.
  QTest::mouseClick(ai, Qt::LeftButton);
  EXPECT_EQ(automatic.count(), 0);
  EXPECT_FALSE(Child<QWidget>(panel, "frame_2")->isVisible());
  EXPECT_FALSE(Child<QWidget>(panel, "chkPreview")->isVisible());
  EXPECT_EQ(panel->size(), QSize(220, 460));
}

TEST_F(TrimToolsTest, DemonstrationLinksAskForTheirAnimations) {
  TrimStep(true);
  struct Row {
    // The panels are of different classes, so they are held as QWidget and the spy finds the
    // signal by its text signature at run time. A panel without that signal would fail on the
    // count, not at compile time.
    QWidget* panel;
    const char* tool;
    const char* key;
  };
  const Row rows[] = {{Host().TrimModel(), "btnTrim", "auto_paly_cut_model"},
                      {Host().GrindGum(), "btnGrind", "auto_play_polish"},
                      {Host().FillHole(), "btnFillHole", "auto_play_fill_hole"},
                      {Host().RemoveBracket(), "btnRemoveBrackets", "auto_play_remove_bracket"},
                      {Host().RemoveAttach(), "btnRemoveAttaches", "auto_play_remove_attach"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    QTest::mouseClick(Tool(row.tool), Qt::LeftButton);
    ASSERT_TRUE(row.panel->isVisible());
    // Every signal of the panel, so that a removal panel is seen to send
    // nothing else.
    QSignalSpy video(row.panel, SIGNAL(triggerOnOperateVideoPlay(QString)));
    QTest::mouseClick(Link(row.panel), Qt::LeftButton);
    // Has to be an ASSERT, because the next line reads the first recorded emission and there is
    // none to read when the count is 0.
    ASSERT_EQ(video.count(), 1);
    EXPECT_EQ(video.at(0).at(0).toString(), row.key);
  }
}

TEST_F(TrimToolsTest, FillHolePanelsAutomaticButtonIsDisabled) {
  TrimStep(true);
  QTest::mouseClick(Tool("btnFillHole"), Qt::LeftButton);
  FillHoleWidget* panel = Host().FillHole();
  QSignalSpy automatic(panel, &FillHoleWidget::autoFillHoleBtnClicked);
  QPushButton* button = Child<QPushButton>(panel, "btnAutoFillHole");
  EXPECT_TRUE(button->isVisible());
  EXPECT_FALSE(button->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(automatic.count(), 0);
  // The block still holds tool 2 from the toolbar click, so pressing the disabled button has not
  // switched it to anything else.
  EXPECT_EQ(block->GetOperateType(), 2);
}

class GrindGumTest : public TrimToolsTest {
 protected:
  GrindGumWidget* Panel() { return Host().GrindGum(); }
  // Size first, strength second: their order in the panel.
  QList<Slider*> Sliders() {
    // findChildren returns direct children in the order they stand under the frame, so index 0 and
    // 1 depend on how the panel adds its sliders. The direct-only option keeps controls nested
    // deeper out of the list.
    return Child<QWidget>(Panel(), "frame_4")->findChildren<Slider*>(QString(), Qt::FindDirectChildrenOnly);
  }
  QList<LineEdit*> Boxes() {
    return Child<QWidget>(Panel(), "frame_4")->findChildren<LineEdit*>(QString(), Qt::FindDirectChildrenOnly);
  }
  QStringList BoxTexts() {
    QStringList texts;
    for (LineEdit* box : Boxes()) texts << box->text();
    return texts;
  }
  GrindGumButton* Mode(const char* name) { return Child<GrindGumButton>(Panel(), name); }
};

TEST_F(GrindGumTest, BuildingThePanelSendsNothing) {
  ASSERT_EQ(Sliders().size(), 2);
  // Moving a slider or clicking a mode selects tool 1, as the next test shows. A block still at -1
  // therefore proves that giving the controls their start values did not reach it.
  EXPECT_EQ(block->GetOperateType(), -1);
  EXPECT_DOUBLE_EQ(block->GetPolishingRadius(), 1.2);
  EXPECT_DOUBLE_EQ(block->GetPolishingStrength(), 0.5);
  EXPECT_EQ(block->GetPolishingType(), PolishingSmooth);
  EXPECT_EQ(BoxTexts(), (QStringList{"50", "50"}));
  for (Slider* slider : Sliders()) {
    EXPECT_EQ(slider->value(), 50);
    EXPECT_EQ(slider->minimum(), 1);
    EXPECT_EQ(slider->maximum(), 100);
  }
  // The block starts with PolishingSmooth, but the panel does not mirror that: no mode button is
  // checked until one is clicked.
  for (const char* mode : {"btnRise", "btnDrop", "btnSmooth"}) EXPECT_FALSE(Mode(mode)->isChecked()) << mode;
}

TEST_F(GrindGumTest, SlidersAndModesReachTheBrushWithTheSmoothingToolSelected) {
  TrimStep(true);
  QTest::mouseClick(Tool("btnGrind"), Qt::LeftButton);
  ASSERT_EQ(Sliders().size(), 2);
  Slider* size = Sliders()[0];
  Slider* power = Sliders()[1];
  // The rows build on each other, and each lists the full state after its action. In "size 1" just
  // the radius changes, while the strength stays at 11/150 from the row before.
  struct Row {
    const char* what;
    std::function<void()> act;
    double radius, strength;
    PolishingType type;
    QStringList boxes;
  };
  // The expected radii lie on 0.2 + 0.02 * size, giving 2.2 for 100 and 0.22 for 1. The strengths
  // fit (value + 10) / 150, giving 11/150 for 1 and 110/150 for 100. The first row keeps 0.5
  // because moving the size slider does not send the strength.
  const Row rows[] = {
      {"size 100", [&] { size->setValue(100); }, 2.2, 0.5, PolishingSmooth, {"100", "50"}},
      {"strength 1", [&] { power->setValue(1); }, 2.2, 11.0 / 150.0, PolishingSmooth, {"100", "1"}},
      {"size 1", [&] { size->setValue(1); }, 0.22, 11.0 / 150.0, PolishingSmooth, {"1", "1"}},
      {"raise",
       [&] { QTest::mouseClick(Mode("btnRise"), Qt::LeftButton); },
       0.22,
       11.0 / 150.0,
       PolishingRise,
       {"1", "1"}},
      {"lower",
       [&] { QTest::mouseClick(Mode("btnDrop"), Qt::LeftButton); },
       0.22,
       11.0 / 150.0,
       PolishingDrop,
       {"1", "1"}},
      {"smooth",
       [&] { QTest::mouseClick(Mode("btnSmooth"), Qt::LeftButton); },
       0.22,
       11.0 / 150.0,
       PolishingSmooth,
       {"1", "1"}},
      {"strength 100", [&] { power->setValue(100); }, 0.22, 110.0 / 150.0, PolishingSmooth, {"1", "100"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    block->SetOperateType(0);  // another tool in between
    row.act();
    EXPECT_EQ(block->GetOperateType(), 1);
    EXPECT_NEAR(block->GetPolishingRadius(), row.radius, 1e-12);
    EXPECT_NEAR(block->GetPolishingStrength(), row.strength, 1e-12);
    EXPECT_EQ(block->GetPolishingType(), row.type);
    EXPECT_EQ(BoxTexts(), row.boxes);
  }
}

TEST_F(GrindGumTest, ClickingTheCheckedModeSendsItAgain) {
  // Registered before the spy is built, so that the spy can record arguments of this type.
  qRegisterMetaType<PolishingType>();
  QSignalSpy modes(Panel(), &GrindGumWidget::smoothnessControled);
  TrimStep(true);
  QTest::mouseClick(Tool("btnGrind"), Qt::LeftButton);
  QTest::mouseClick(Mode("btnDrop"), Qt::LeftButton);
  ASSERT_TRUE(Mode("btnDrop")->isChecked());
  // Puts the block out of step with the checked button. Unless the second click sends the mode
  // again, the block would stay at PolishingRise.
  block->SetPolishingType(PolishingRise);
  QTest::mouseClick(Mode("btnDrop"), Qt::LeftButton);
  EXPECT_TRUE(Mode("btnDrop")->isChecked());
  // One emission per click. The button is checked before and after the second click, so the
  // sending cannot hang on a change of its checked state.
  ASSERT_EQ(modes.count(), 2);
  EXPECT_EQ(modes.at(1).at(0).value<PolishingType>(), PolishingDrop);
  EXPECT_EQ(block->GetPolishingType(), PolishingDrop);
}

TEST_F(GrindGumTest, ValuesSurviveAnotherToolAndASecondEntry) {
  TrimStep(true);
  QTest::mouseClick(Tool("btnGrind"), Qt::LeftButton);
  // 80 and 20 differ from the starting 50 and from each other, so both a reset and a swap of the
  // two sliders would show.
  Sliders()[0]->setValue(80);
  Sliders()[1]->setValue(20);
  QTest::mouseClick(Mode("btnRise"), Qt::LeftButton);
  QTest::mouseClick(Tool("btnFillHole"), Qt::LeftButton);
  TrimStep(false);
  TrimStep(true);
  QTest::mouseClick(Tool("btnGrind"), Qt::LeftButton);
  ASSERT_TRUE(Panel()->isVisible());
  EXPECT_EQ(Sliders()[0]->value(), 80);
  EXPECT_EQ(Sliders()[1]->value(), 20);
  EXPECT_EQ(BoxTexts(), (QStringList{"80", "20"}));
  EXPECT_TRUE(Mode("btnRise")->isChecked());
}

}  // namespace
