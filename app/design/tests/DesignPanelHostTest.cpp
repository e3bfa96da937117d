// The design panel host on its own: the movement table and the handlers of
// the design actions, with no other host beside it.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include "attachment/SetIprFB.h"
#include "movement/MoveToothFB.h"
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
    ActionManager::GetInstance()->UncheckAll();
    FunctionBlockManager::GetInstance()->CloseCaseData();
  }

  PanelHostTestContext test_;
  DesignPanelHost host_{test_.context};
  DesignPanelHost::ActionHandlers handlers_;
};

TEST_F(DesignPanelHostTest, MovementTableFollowsTheToothAndTheJaw) {
  MovementAmountFramelessWidget* table = host_.MovementTable();
  table->show();
  struct Case {
    int current;  // what the move panel selected last (-1 none)
    int tooth;
    bool upper;  // the table then shown
    int shownTooth;
  };
  const Case cases[] = {{-1, 45, false, -1}, {-1, 11, true, -1}, {36, 11, false, 36}, {21, 45, true, 21}};
  for (const Case& c : cases) {
    host_.UpdateFromMoveTooth(c.current);
    const int shown = table->TablesShown();
    host_.UpdateMovementTable(c.tooth);
    EXPECT_EQ(table->TablesShown(), shown + 1) << c.current << " " << c.tooth;
    EXPECT_EQ(table->ShowsUpperTable(), c.upper) << c.current << " " << c.tooth;
    EXPECT_EQ(table->ShownToothId(), c.shownTooth) << c.current << " " << c.tooth;
  }
  // A lower tooth is dropped for the upper jaw and stays dropped for both.
  host_.UpdateFromMoveTooth(36);
  host_.ChangeMovementTable(kUpperArch);
  EXPECT_TRUE(table->ShowsUpperTable());
  EXPECT_EQ(table->ShownToothId(), -1);
  host_.ChangeMovementTable(kBothArch);
  EXPECT_TRUE(table->ShowsUpperTable());
  EXPECT_EQ(host_.CurrentToothId(), -1);
  // It is kept for the lower jaw and for both; any other value only stores the jaw.
  host_.UpdateFromMoveTooth(36);
  host_.ChangeMovementTable(kLowerArch);
  EXPECT_FALSE(table->ShowsUpperTable());
  EXPECT_EQ(table->ShownToothId(), 36);
  host_.ChangeMovementTable(kBothArch);
  EXPECT_TRUE(table->ShowsUpperTable());
  EXPECT_EQ(table->ShownToothId(), 36);
  const int shown = table->TablesShown();
  host_.ChangeMovementTable(static_cast<ArchType>(-1));
  EXPECT_EQ(table->TablesShown(), shown);
  EXPECT_EQ(host_.MovementArchType(), -1);
  // Hidden, the table is not asked again.
  table->hide();
  host_.UpdateMovementTable(11);
  EXPECT_EQ(table->TablesShown(), shown);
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

namespace {

// The blocks the single-tooth and IPR-display handlers call, answering and
// recording as the test sets them.
class RecordingMoveToothFB : public MoveToothFB {
 public:
  bool ShowSingleTooth(bool on) override {
    calls.push_back(on);
    return toothSelected;
  }
  bool toothSelected = false;
  std::vector<bool> calls;
};

class RecordingSetIprFB : public SetIprFB {
 public:
  void SetIprVisibleButtonFlag(bool on) override { flags.push_back(on); }
  std::vector<bool> flags;
};

class DesignHandlerBlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    blocks_.RegisterGenerator(move_ = new RecordingMoveToothFB);
    blocks_.RegisterGenerator(ipr_ = new RecordingSetIprFB);
    test_.context.blocks = &blocks_;
    host_.CreateAxisPanels();
    host_.CreateBiteAndCapPanels();
    host_.CreateToolPanels();
    host_.CreateFloatingPanels();
    host_.AddActionHandlers(handlers_);
    ActionManager::GetInstance()->UncheckAll();
  }
  void TearDown() override { ActionManager::GetInstance()->UncheckAll(); }
  static QAction* Action(int id) { return ActionManager::GetInstance()->GetAction(id); }

  FunctionBlockManager blocks_;
  RecordingMoveToothFB* move_ = nullptr;
  RecordingSetIprFB* ipr_ = nullptr;
  PanelHostTestContext test_;
  DesignPanelHost host_{test_.context};
  DesignPanelHost::ActionHandlers handlers_;
};

// The handlers run on their own here (nothing connects the actions to
// them), so each step calls the handler the action would reach.
TEST_F(DesignHandlerBlocksTest, SingleToothHidesTheGumsWhileAToothIsShownAlone) {
  move_->toothSelected = true;
  Action(8)->setChecked(true);
  Action(3)->setChecked(true);
  handlers_.at(3)(true);
  EXPECT_TRUE(Action(3)->isChecked());
  EXPECT_FALSE(Action(8)->isChecked());  // gums off for the single tooth
  Action(3)->setChecked(false);
  handlers_.at(3)(false);
  EXPECT_TRUE(Action(8)->isChecked());  // and back afterwards
  EXPECT_EQ(move_->calls, (std::vector<bool>{true, false}));
}

TEST_F(DesignHandlerBlocksTest, SingleToothWithoutSelectionFallsBack) {
  move_->toothSelected = false;
  Action(8)->setChecked(true);
  Action(3)->setChecked(true);
  handlers_.at(3)(true);
  EXPECT_FALSE(Action(3)->isChecked());
  EXPECT_TRUE(Action(8)->isChecked());
  EXPECT_EQ(move_->calls, std::vector<bool>{true});
}

TEST_F(DesignHandlerBlocksTest, IprDisplayTellsTheIprBlock) {
  handlers_.at(6)(true);
  handlers_.at(6)(false);
  EXPECT_EQ(ipr_->flags, (std::vector<bool>{true, false}));
}

}  // namespace
