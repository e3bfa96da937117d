// The wizard's panel host on its own: its panels, the trimming tools'
// switching and the places of the navigation panels.
#include <gtest/gtest.h>

#include <QTest>

#include "prepare/RepairModelFB.h"
#include "tests/PanelHostTestContext.h"
#include "wizard/FinishSplittingToothWidget.h"
#include "wizard/NavigateWidget.h"
#include "wizard/WizardPanelHost.h"

namespace {

// The repair block as the trimming tools see it: the operations selected.
class RecordingRepairModelFB : public RepairModelFB {
 public:
  // The recorder keeps only this pointer, so the vector must outlive the block.
  explicit RecordingRepairModelFB(std::vector<int>* operations) : m_operations(operations) {}
  // Appends the type and does not pass it on to the base class, so a test sees each request and
  // its order while the block's own switching stays out of play.
  void SetOperateType(RepairModelOperType type) override { m_operations->push_back(type); }

 private:
  std::vector<int>* m_operations;
};

// Members are built in declaration order: the host takes the context, so it comes last, and the
// vector the recorder writes to comes first and is destroyed last.
class WizardPanelHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    blocks_.RegisterGenerator(new RecordingRepairModelFB(&operations_));
    // The host was constructed before this pointer was filled in, so it is set before the first
    // call on the host.
    test_.context.blocks = &blocks_;
    host_.CreateViewpointPanels();
    host_.CreatePanels();
    host_.InitViewpointConnections();
    host_.InitPanels();
    test_.window.show();
    // QWidget::isVisible is true only while the widget's ancestors are shown too, so the
    // visibility checks need the window up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&test_.window));
  }

  std::vector<int> operations_;
  FunctionBlockManager blocks_;
  PanelHostTestContext test_;
  WizardPanelHost host_{test_.context};
};

TEST_F(WizardPanelHostTest, TrimmingToolsShowOnePanelAndSelectTheRepairOperation) {
  const QList<QWidget*> panels = host_.ExclusivePanels();
  QStringList names;
  for (QWidget* panel : panels) names << panel->metaObject()->className();
  // This order is also the index that pairs each panel with its row in the tools table below.
  EXPECT_EQ(names, (QStringList{"TrimModelWidget", "GrindGumWidget", "FillHoleWidget", "RemoveBracketWidget",
                                "RemoveAttachWidget"}));
  // The operation numbers do not follow the panel order: the fourth row expects 4 and the fifth 3.
  const std::vector<std::pair<void (WizardPanelHost::*)(), int>> tools = {
      {&WizardPanelHost::ShowTrimModelWidget, 0},
      {&WizardPanelHost::ShowGrindGumWidget, 1},
      {&WizardPanelHost::ShowFillHoleWidget, 2},
      {&WizardPanelHost::ShowRemoveBracketWidget, 4},
      {&WizardPanelHost::ShowRemoveAttachWidget, 3}};
  for (int i = 0; i < static_cast<int>(tools.size()); ++i) {
    // Cleared for each tool, so the comparison also fails if a tool selects its operation twice.
    operations_.clear();
    (host_.*tools[i].first)();
    for (int j = 0; j < panels.size(); ++j) EXPECT_EQ(panels[j]->isVisible(), i == j) << i << " " << j;
    EXPECT_EQ(operations_, std::vector<int>{tools[i].second}) << i;
  }
  host_.HideTrimModelToolbarCurrentWidget();
  for (QWidget* panel : panels) EXPECT_FALSE(panel->isVisible());
}

TEST_F(WizardPanelHostTest, GrindingSlidersSetTheRepairBlocksBrush) {
  // Only SetOperateType is overridden, so the radius, strength and type read below are the real
  // block's.
  auto* block = dynamic_cast<RepairModelFB*>(blocks_.GetFunctionBlock(FB_REPAIR_MODEL));
  ASSERT_NE(block, nullptr);
  struct Row {
    int size, strength;
    PolishingType type;
    double radius, power;
  };
  // The expected values lie on straight lines: radius 0.2 + size / 50, so 50 gives 1.2, and power
  // (10 + strength) / 150, so 65 gives 75 / 150 = 0.5.
  for (const Row& row : {Row{0, 0, PolishingRise, 0.2, 1.0 / 15.0}, Row{50, 65, PolishingDrop, 1.2, 0.5},
                         Row{100, 100, PolishingSmooth, 2.2, 11.0 / 15.0}}) {
    SCOPED_TRACE(row.size);
    operations_.clear();
    host_.onGrindSizeChange(row.size);
    host_.onGrindPowerChange(row.strength);
    host_.onSmoothnessControlChange(row.type);
    EXPECT_NEAR(block->GetPolishingRadius(), row.radius, 1e-15);
    EXPECT_NEAR(block->GetPolishingStrength(), row.power, 1e-15);
    EXPECT_EQ(block->GetPolishingType(), row.type);
    // Each slider chooses the brush first.
    EXPECT_EQ(operations_, (std::vector<int>{1, 1, 1}));
  }
}

TEST_F(WizardPanelHostTest, NavigationPanelsSitAtTheBottomCentre) {
  NavigateWidget* navigate = host_.Navigate();
  // Sized before it is moved, because the place depends on the size: in 1000 x 700, x = (1000 -
  // 300) / 2 = 350 and y = 700 - 40 = 660.
  navigate->resize(300, 40);
  host_.MoveNavigateWidget();
  EXPECT_EQ(navigate->pos(), QPoint(350, 660));

  FinishSplittingToothWidget* finish = host_.FinishSplitting();
  finish->resize(200, 50);
  host_.ShowFinishSplittingToothWidget(true);
  EXPECT_TRUE(finish->isVisible());
  // Centred as (1000 - 200) / 2 = 400; its bottom edge at 570 stays 90 pixels above the navigation
  // bar's top at 660.
  EXPECT_EQ(finish->pos(), QPoint(400, 520));
  host_.ShowFinishSplittingToothWidget(false);
  EXPECT_FALSE(finish->isVisible());

  // The resize layout puts the bar where the slot does.
  for (const PanelHostPlace& place : host_.PanelPlaces())
    if (place.panel == navigate) EXPECT_EQ(place.In(QSize(1000, 700)), QPoint(350, 660));
}

}  // namespace
