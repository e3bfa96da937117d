// The numbering step's two panels over the real segmentation and
// relabelling blocks: finishing the picking, editing seeds again, clearing
// them, and the cycle back.
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "prepare/SeedObject.h"
#include "prepare/SetTeethIDAndTypeFB.h"
#include "prepare/SplitTeethFB.h"
#include "widgets/StyledControls.h"
#include "wizard/AutoMarkFDIWidget.h"
#include "wizard/ManualMarkFDIWidget.h"
#include "wizard/StateViewManager.h"
#include "wizard/tests/PrepPanelFixture.h"

namespace {

// Places seeds and clicks the panels' real buttons, so the tests follow the path from a click
// through the host to the segmentation and relabelling blocks. Automatic and Manual ask the host
// each time, which keeps them valid after a rebuild.
class NumberingPanelsTest : public PrepPanelFixture {
 protected:
  // The jaw being segmented, with three seeds placed.
  SeedObject* PlaceSeeds(ArchType arch) {
    if (arch == kUpperArch)
      m_seeds->SetSplitUpper();
    else
      m_seeds->SetSplitLower();
    // The points are (0,0,0), (10,0,1) and (20,0,4); the squared height keeps them off a straight
    // line. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(m_seeds->AddToothSeedPoint(arch, -1, 10.0 * k, 0, k * k));
    return data.GetSeedObject(arch);
  }
  AutoMarkFDIWidget* Automatic() { return Host().AutoMarkFdi(); }
  ManualMarkFDIWidget* Manual() { return Host().ManualMarkFdi(); }
  void Click(QWidget* panel, const char* button) {
    QTest::mouseClick(Child<QPushButton>(panel, button), Qt::LeftButton);
  }
};

// Showing the automatic panel finishes the picking and opens the relabelling; going manual undoes
// both and returns to the jaw's seed step, 3 for upper and 9 for lower; quitting finishes the
// picking again. Both jaws run in one test, sharing the same blocks.
TEST_F(NumberingPanelsTest, TheCycleOfOneJaw) {
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    SCOPED_TRACE(arch);
    const bool upper = arch == kUpperArch;
    SeedObject* seeds = PlaceSeeds(arch);
    // The numbering view is shown.
    emit StateViewManager::GetInstance()->ShowAutoMarkFDIWidget(true, upper);
    EXPECT_TRUE(Automatic()->isVisible());
    EXPECT_EQ(Automatic()->GetIsUpper(), upper);
    EXPECT_TRUE(seeds->GetPickFinished());
    // The three seeds placed have become six reference points once picking is finished.
    EXPECT_EQ(seeds->GetReferencePointCount(), 6);
    EXPECT_TRUE(m_relabel->GetIsFBOpened());

    Click(Automatic(), "btnManualMark");
    EXPECT_FALSE(Automatic()->isVisible());
    EXPECT_TRUE(Manual()->isVisible());
    EXPECT_EQ(Manual()->GetIsUpper(), upper);
    EXPECT_FALSE(seeds->GetPickFinished());
    EXPECT_EQ(manager.GetOperateStep(), upper ? 3 : 9);
    EXPECT_FALSE(m_relabel->GetIsFBOpened());

    Click(Manual(), "btnQuitMark");
    EXPECT_FALSE(Manual()->isVisible());
    EXPECT_TRUE(Automatic()->isVisible());
    EXPECT_TRUE(seeds->GetPickFinished());
    EXPECT_TRUE(m_relabel->GetIsFBOpened());

    // Leaving the step.
    emit StateViewManager::GetInstance()->ShowAutoMarkFDIWidget(false, upper);
    emit StateViewManager::GetInstance()->ShowManualMarkFDIWidget(false, upper);
    EXPECT_FALSE(Automatic()->isVisible());
    EXPECT_FALSE(Manual()->isVisible());
    // The second jaw uses the same blocks, so seeds and relabelling are reset here; otherwise its
    // checks could pass on what the first jaw left.
    m_seeds->ClearAllSeeds(arch);
    m_relabel->CloseFunctionBlock();
  }
}

// Only the jaw being segmented loses its seeds.
TEST_F(NumberingPanelsTest, ClearingClosesTheRelabellingAndRemovesTheJawsSeeds) {
  // The order matters: the lower jaw is seeded last and so is the one being segmented when the
  // clear button is clicked.
  SeedObject* upper = PlaceSeeds(kUpperArch);
  SeedObject* lower = PlaceSeeds(kLowerArch);
  Host().ShowManualMarkFDIWidget(true, false);
  m_relabel->OpenFunctionBlock();
  Click(Manual(), "btnClear");
  EXPECT_FALSE(m_relabel->GetIsFBOpened());
  EXPECT_EQ(lower->GetSeedCount(), 0);
  EXPECT_EQ(upper->GetSeedCount(), 3);
}

// Showing the manual panel reopens the picking, as the cycle test checks; a call with false must
// skip that step and leave the finished seeds and the open relabelling alone.
TEST_F(NumberingPanelsTest, HidingTheManualPanelStartsNoSeedEditing) {
  SeedObject* upper = PlaceSeeds(kUpperArch);
  Host().ShowAutoMarkFDIWidget(true, true);
  // Without a finished picking beforehand, the checks after the hide call would prove nothing.
  ASSERT_TRUE(upper->GetPickFinished());
  Host().ShowManualMarkFDIWidget(false, true);
  EXPECT_TRUE(upper->GetPickFinished());
  EXPECT_EQ(upper->GetReferencePointCount(), 6);
  EXPECT_TRUE(m_relabel->GetIsFBOpened());
}

TEST_F(NumberingPanelsTest, ManualInstructionAndLinkFollowTheJaw) {
  for (int language : {1, 0}) {
    // The panels are made anew for each language, so the panel, text and spy below must be fetched
    // after this call; those of the previous round are gone.
    Build(language);
    // A fatal failure inside Build only leaves Build, so the test has to stop itself here.
    ASSERT_FALSE(HasFatalFailure());
    SCOPED_TRACE(language);
    ManualMarkFDIWidget* panel = Manual();
    auto* text = Child<PlainTextEdit>(panel, "PlainTextEdit");
    QSignalSpy video(panel, &ManualMarkFDIWidget::triggerOnOperateVideoPlay);
    struct Row {
      bool upper;
      const char* english;
      const char* chinese;
      const char* key;
    };
    const Row rows[] = {
        {false, "From right to left，click", "从右到左，", "auto_play_mandible_marks_tooth"},
        {true, "From left to right，click", "从左到右，", "auto_play_maxillary_marks_tooth"},
    };
    for (const Row& row : rows) {
      panel->SetIsUpper(row.upper);
      // Only the opening words are compared, since they name the direction that changes with the
      // jaw. The video key is the same in both languages.
      EXPECT_TRUE(text->toPlainText().startsWith(QString::fromUtf8(English() ? row.english : row.chinese)))
          << text->toPlainText().toStdString();
      panel->show();
      QTest::mouseClick(Child<QPushButton>(panel, "btnOperationVideo"), Qt::LeftButton);
      ASSERT_FALSE(video.isEmpty());
      // Taking the signal out empties the spy, so the next row can only pass on a signal of its
      // own.
      EXPECT_EQ(video.takeLast().at(0).toString(), row.key);
    }
  }
}

}  // namespace
