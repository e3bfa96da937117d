// The IPR labels that come with a shown stage of the plan.
#include "attachment/tests/IprFixture.h"
#include "movement/TeethCollsionFB.h"

namespace ipr_test {
namespace {

// With the IPR button down the shown stage brings its own labels; with it
// up, none; with the collision block open the jaw's labels give way to it.
TEST_F(IprBlockTest, AShownStageBringsItsIprLabelsWhileTheButtonIsDown) {
  Put(kUpperArch, 2, 5, 0.2);
  Put(kUpperArch, 3, 5, 0.3);
  block->InitialIprObject();
  block->SetIprVisibleButtonFlag(true);
  struct Row {
    int step;
    const char* text;
  };
  for (const Row& row : {Row{2, "0.2"}, Row{3, "0.3"}, Row{4, "0.5"}}) {
    plan->RecoveryStage(kUpperArch, row.step, false);
    ASSERT_TRUE(Label(5));
    EXPECT_TRUE(Label(5)->GetVisible()) << row.step;
    EXPECT_EQ(Text(Label(5)), row.text) << row.step;
    EXPECT_TRUE(block->IsIprVisibleButtonDown());
  }

  auto* collisions = scene.Register(new TeethCollsionFB);
  collisions->InitFunctionBlock();
  collisions->OpenFunctionBlock();
  plan->RecoveryStage(kUpperArch, 2, false);
  EXPECT_FALSE(Label(5)->GetVisible());
  collisions->CloseFunctionBlock();

  block->SetIprVisibleButtonFlag(false);
  plan->RecoveryStage(kUpperArch, 3, false);
  EXPECT_FALSE(Label(5)->GetVisible());
  EXPECT_FALSE(block->IsIprVisibleButtonDown());
}

// Moving the selected tooth to its target during a node edit shows the
// labels of the target stage, while the IPR button is down.
TEST_F(IprBlockTest, MovingToTheTargetShowsTheTargetStagesLabels) {
  Put(kUpperArch, 2, 5, 0.2);
  Put(kUpperArch, 3, 5, 0.3);
  block->InitialIprObject();
  block->SetIprVisibleButtonFlag(true);
  plan->RecoveryStage(kUpperArch, 0, false);
  ASSERT_TRUE(Label(5));
  ASSERT_FALSE(Label(5)->GetVisible());
  mouth->SetSelectedTooth(Tooth(5));
  plan->SetEditState(1);
  plan->OnMoveToTargetLocation();
  EXPECT_TRUE(Label(5)->GetVisible());
  EXPECT_EQ(Text(Label(5)), "0.5");

  // With the button up the labels stay as they are.
  plan->RecoveryStage(kUpperArch, 0, false);
  block->SetIprVisibleButtonFlag(false);
  plan->OnMoveToTargetLocation();
  EXPECT_FALSE(Label(5)->GetVisible());
}

}  // namespace
}  // namespace ipr_test
