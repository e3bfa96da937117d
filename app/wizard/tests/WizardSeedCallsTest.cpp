// The tooth-marking panels' calls into the seed block: finishing the picking
// opens the relabelling, re-opening the picking closes it.
#include <gtest/gtest.h>

#include <QTest>

#include "prepare/SeedObject.h"
#include "prepare/SetTeethIDAndTypeFB.h"
#include "prepare/SplitTeethFB.h"
#include "tests/PanelHostTestContext.h"
#include "wizard/WizardPanelHost.h"

namespace {

// Runs real seed and relabelling blocks behind the host, so a panel call is judged by the state it
// leaves in the blocks and in the case data.
class WizardSeedCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seeds_ = new SplitTeethFB;
    relabel_ = new SetTeethIDAndTypeFB;
    blocks_.RegisterGenerator(seeds_);
    blocks_.RegisterGenerator(relabel_);
    // The blocks get the context's own data, the same object the test later reads the lower seeds
    // from.
    blocks_.SetMolvraData(test_.context.data.get());
    test_.context.blocks = &blocks_;
    host_.CreateViewpointPanels();
    host_.CreatePanels();
    host_.InitViewpointConnections();
    host_.InitPanels();
  }

  FunctionBlockManager blocks_;
  PanelHostTestContext test_;
  WizardPanelHost host_{test_.context};
  SplitTeethFB* seeds_ = nullptr;
  SetTeethIDAndTypeFB* relabel_ = nullptr;
};

TEST_F(WizardSeedCallsTest, MarkingPanelsFinishAndReopenTheLowerJawsPicking) {
  seeds_->SetSplitLower();
  // The seeds go in at (0, 0, 0), (10, 0, 1) and (20, 0, 4), a shallow curve rather than a
  // straight line.
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(seeds_->AddToothSeedPoint(kLowerArch, -1, 10.0 * k, 0, k * k));
  SeedObject* lower = test_.context.data->GetSeedObject(kLowerArch);

  host_.ShowAutoMarkFDIWidget(true, false);
  EXPECT_TRUE(lower->GetPickFinished());
  // Three seeds give six reference points, which re-opening the picking must bring back to none.
  EXPECT_EQ(lower->GetReferencePointCount(), 6);
  EXPECT_TRUE(relabel_->GetIsFBOpened());

  // Starts from the finished state left above, so the two halves of this test cannot be swapped.
  host_.ShowManualMarkFDIWidget(true, false);
  EXPECT_FALSE(lower->GetPickFinished());
  EXPECT_EQ(lower->GetReferencePointCount(), 0);
  EXPECT_TRUE(seeds_->GetInsertMode());
  EXPECT_EQ(blocks_.GetOperateStep(), 9);
  EXPECT_FALSE(relabel_->GetIsFBOpened());
}

}  // namespace
