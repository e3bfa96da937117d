// The design panel host on its own: the movement table and the handlers of
// the design actions, with no other host beside it.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include "PanelTrace.h"
#include "design/DesignPanelHost.h"
#include "design/JawJumpWidget.h"
#include "design/MovementAmountFramelessWidget.h"
#include "design/TreatmentPlayWidget.h"
#include "tests/PanelHostTestContext.h"

namespace {

class DesignPanelHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.CreateAxisPanels();
    host_.CreateBiteAndCapPanels();
    host_.CreateToolPanels();
    host_.CreateFloatingPanels();
    host_.InitAxisConnections();
    host_.InitPanels();
    host_.AddActionHandlers(handlers_);
  }
  void TearDown() override {
    PanelTraceStop();
    ActionManager::GetInstance()->UncheckAll();
    FunctionBlockManager::GetInstance()->CloseCaseData();
  }

  PanelHostTestContext test_;
  DesignPanelHost host_{test_.context};
  DesignPanelHost::ActionHandlers handlers_;
};

TEST_F(DesignPanelHostTest, MovementTableFollowsTheToothAndTheJaw) {
  QWidget* table = host_.MovementTable();
  table->show();
  struct Case {
    int current;  // what the move panel selected last (-1 none)
    int tooth;
    const char* shown;
  };
  const Case cases[] = {
      {-1, 45, "MovementAmountFramelessWidget::ShowUpperMovementTable(false,-1)"},
      {-1, 11, "MovementAmountFramelessWidget::ShowUpperMovementTable(true,-1)"},
      {36, 11, "MovementAmountFramelessWidget::ShowUpperMovementTable(false,36)"},
      {21, 45, "MovementAmountFramelessWidget::ShowUpperMovementTable(true,21)"},
  };
  for (const Case& c : cases) {
    host_.UpdateFromMoveTooth(c.current);
    PanelTraceStart();
    host_.UpdateMovementTable(c.tooth);
    EXPECT_EQ(PanelTraceLog(), QStringList{c.shown}) << c.current << " " << c.tooth;
  }
  host_.UpdateFromMoveTooth(36);
  PanelTraceStart();
  host_.ChangeMovementTable(kUpperArch);  // a lower tooth is dropped
  host_.ChangeMovementTable(kBothArch);
  EXPECT_EQ(PanelTraceLog(), (QStringList{"MovementAmountFramelessWidget::ShowUpperMovementTable(true,-1)",
                                          "MovementAmountFramelessWidget::ShowUpperMovementTable(true,-1)"}));
  EXPECT_EQ(host_.CurrentToothId(), -1);
  host_.UpdateFromMoveTooth(36);
  PanelTraceStart();
  host_.ChangeMovementTable(kLowerArch);
  host_.ChangeMovementTable(kBothArch);
  host_.ChangeMovementTable(static_cast<ArchType>(-1));
  EXPECT_EQ(PanelTraceLog(), (QStringList{"MovementAmountFramelessWidget::ShowUpperMovementTable(false,36)",
                                          "MovementAmountFramelessWidget::ShowUpperMovementTable(true,36)"}));
  EXPECT_EQ(host_.MovementArchType(), -1);
  table->hide();
}

TEST_F(DesignPanelHostTest, HandlersRunWithoutTheOtherHosts) {
  // 27 design actions; "synchronize" and the case folder are not the design's.
  EXPECT_EQ(handlers_.size(), 27u);
  EXPECT_EQ(handlers_.count(22), 0u);
  EXPECT_EQ(handlers_.count(33), 0u);

  handlers_.at(14)(true);
  EXPECT_TRUE(FunctionBlockManager::GetInstance()->IsOpenFunctionBlcok(FB_MOVE_ARCH));
  EXPECT_FALSE(host_.JawJump()->isHidden());
  handlers_.at(14)(false);
  EXPECT_FALSE(FunctionBlockManager::GetInstance()->IsOpenFunctionBlcok(FB_MOVE_ARCH));
  EXPECT_TRUE(host_.JawJump()->isHidden());

  // Staging without the plan host: playback follows, the plan list is skipped.
  handlers_.at(23)(true);
  EXPECT_FALSE(host_.TreatmentPlay()->isHidden());
  EXPECT_TRUE(FunctionBlockManager::GetInstance()->IsOpenFunctionBlcok(FB_TREATMENT_PLAN));
  handlers_.at(23)(false);
  EXPECT_TRUE(host_.TreatmentPlay()->isHidden());
  // The tooth-move panel is the wizard's: nothing to show here.
  handlers_.at(28)(true);
}

}  // namespace
