// What the IPR labels show per plan step, the overlaps at the end of the plan
// and the automatic IPR, on the synthetic case.
#include <cmath>

#include "attachment/tests/IprFixture.h"
#include "attachment/IprInfo.h"

namespace ipr_test {
namespace {

// Plays plan steps against stored IPR values and against the overlaps of the synthetic case, then
// checks the labels, the lists and the saved plan. Put stores a value under the first tooth of a
// pair, and PlaySingleStep turns the stored values into a label's text, colour and button state.
// Red marks a value of the step itself, grey a total of stored values and blue a suggestion taken
// from an overlap. Overlaps build on the contact points, so the tests compute the midpoints before
// they first ask for the collision sums.
const CVector3d kRed(1, 0, 0);
const CVector3d kGrey(0.4, 0.4, 0.4);
const CVector3d kBlue(0, 0, 1);

TEST_F(IprBlockTest, EachStepShowsItsOwnValueInRedAndEarlierOnesAsAGreyTotal) {
  Put(kUpperArch, 2, 5, 0.2);
  Put(kUpperArch, 3, 5, 0.3);
  Open();
  struct Row {
    int step;
    const char* text;
    CVector3d colour;
    bool red;
  };
  // Step 3 shows its own 0.3 and not the sum. Step 4 has no value, so it shows 0.2 + 0.3 = 0.5 in
  // grey with the button not red.
  for (const Row& row : {Row{2, "0.2", kRed, true}, Row{3, "0.3", kRed, true}, Row{4, "0.5", kGrey, false}}) {
    // The plan moves to the step before the labels are played, and the assertion makes sure it got
    // there.
    plan->RecoveryStage(kUpperArch, row.step, false);
    ASSERT_EQ(plan->GetCurrentStep(kUpperArch), row.step);
    block->PlaySingleStep(kUpperArch, row.step, false);
    IprObject* label = Label(5);
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->GetVisible()) << row.step;
    EXPECT_EQ(Text(label), row.text) << row.step;
    EXPECT_EQ(Colour(label), row.colour) << row.step;
    EXPECT_EQ(label->GetRedState(), row.red) << row.step;
    EXPECT_TRUE(label->IsLabelVisible()) << row.step;  // background and triangles
  }
}

TEST_F(IprBlockTest, SmallTotalsNeverShow) {
  Put(kUpperArch, 1, 5, 0.1);
  Open();
  // Step 1 holds the value itself and the later steps carry it as a total; 0.1 stays hidden in
  // both roles.
  for (int step : {1, 2, 5}) {
    block->PlaySingleStep(kUpperArch, step, false);
    EXPECT_FALSE(Label(5)->GetVisible()) << step;
  }
}

TEST_F(IprBlockTest, ClosedWithTheButtonUpTotalsRunOverAllSteps) {
  Put(kUpperArch, 2, 5, 0.2);
  Put(kUpperArch, 4, 5, 0.3);
  // Creates the labels without opening the block. Step 1 lies before both values, yet the total is
  // 0.2 + 0.3 = 0.5; an open block leaves later steps out.
  block->InitialIprObject();
  block->PlaySingleStep(kUpperArch, 1, false);
  EXPECT_EQ(Text(Label(5)), "0.5");
  EXPECT_EQ(Colour(Label(5)), kGrey);
}

TEST_F(IprBlockTest, SuggestionsOnlyWhileOpenAndOnlyForPairsWithoutValues) {
  BoxPairAtTheEnd(0.3);
  Open();
  block->PlaySingleStep(kUpperArch, 2, false);
  ASSERT_TRUE(Label(5)->GetVisible());
  EXPECT_EQ(Text(Label(5)), "0.3");
  EXPECT_EQ(Colour(Label(5)), kBlue);
  EXPECT_FALSE(Label(5)->GetRedState());
  EXPECT_FALSE(Label(5)->IsLabelVisible());  // no triangles on a suggestion
  // A value of its own replaces the suggestion.
  Put(kUpperArch, 1, 5, 0.2);
  // The stored 0.2 is neither added to the overlap of 0.3 nor drawn in blue; it counts as an
  // earlier value at step 2 and turns grey.
  block->PlaySingleStep(kUpperArch, 2, false);
  EXPECT_EQ(Text(Label(5)), "0.2");
  EXPECT_EQ(Colour(Label(5)), kGrey);
  block->CloseFunctionBlock();
  // Clearing the values makes the pair eligible for a suggestion again, so the hidden label can be
  // put down to the closed block.
  block->Clearm_IPRMapWithStep(kUpperArch);
  block->PlaySingleStep(kUpperArch, 2, false);
  EXPECT_FALSE(Label(5)->GetVisible());
}

TEST_F(IprBlockTest, AStepThatExistsIsNotReplaced) {
  Put(kUpperArch, 2, 5, 0.2);
  // The entry reads step 2, teeth 7 and 8, value 0.4. Step 2 already has a list, so this one is
  // refused as a whole: pair 7 is not merged in, although it had no value.
  auto* other = new std::list<IPRValueInfo>{{2, 7, 8, 0.4}};
  block->SetSingleStepIPRList(2, other, kUpperArch);
  EXPECT_EQ(block->Getm_WholeIPRMap(kUpperArch)->size(), 1u);
  EXPECT_EQ(Stored(kUpperArch, 2, 5), 0.2);
  EXPECT_EQ(Stored(kUpperArch, 2, 7), -1);
  delete other;  // the caller keeps what was refused
  // Maps are kept per jaw, so asking for both at once gives null.
  EXPECT_EQ(block->Getm_WholeIPRMap(kBothArch), nullptr);
}

TEST_F(IprBlockTest, OpenAfterAutomaticIprShowsThatJawOnceThenTheVisibleOne) {
  scene.data.SetVisbleArch(kBothArch);
  Put(kUpperArch, 0, 5, 0.3);
  Put(kLowerArch, 0, 21, 0.3);
  // Makes the next opening show the lower jaw alone, although both are visible. That opening uses
  // the effect up, so the second one shows both labels.
  block->AutoSetIpr(kLowerArch);
  Open();
  EXPECT_TRUE(Label(21)->GetVisible());
  EXPECT_FALSE(Label(5)->GetVisible());
  block->CloseFunctionBlock();
  block->OpenFunctionBlock();
  EXPECT_TRUE(Label(21)->GetVisible());
  EXPECT_TRUE(Label(5)->GetVisible());
}

TEST_F(IprBlockTest, SendIprInformationListsStepsInOrderWithFdiNumbers) {
  // Stored in the order 5, 0 so that the rows can only come out as 0, 5 if they are sorted by
  // step.
  Put(kUpperArch, 5, 8, 0.25);
  Put(kUpperArch, 0, 8, 0.3);
  IprInfo info;
  info.items.push_back(StepValueEntry());  // earlier rows stay in front
  block->SendIprInformation(kUpperArch, info);
  ASSERT_EQ(info.items.size(), 3u);
  // Counts the two rows added by this call, not the three in the list.
  EXPECT_EQ(info.count, 2);
  EXPECT_EQ(info.archType, kUpperArch);
  EXPECT_EQ(info.items[1].secondStep, 0);
  EXPECT_EQ(info.items[2].secondStep, 5);
  // Teeth 8 and 9 meet at the midline, so the FDI numbers change quadrant from 11 to 21.
  EXPECT_EQ(info.items[1].firstToothFDI, 11);
  EXPECT_EQ(info.items[1].secondToothFDI, 21);
  EXPECT_EQ(info.items[1].valueText, "0.3");
  EXPECT_EQ(info.items[2].valueText, "0.2");  // "%.1lf" of 0.25
}

// ---- overlaps at the end of the plan ----

TEST_F(IprBlockTest, OverlapsAreRoundedToOneDecimalAndGapsAreNotStored) {
  struct Row {
    double depth;
    bool stored;
    double value;
  };
  // Overlaps are stored as negative floats rounded to the nearest tenth: 0.349 gives -0.3f and
  // 0.351 gives -0.4f. A depth of 0.04 rounds to zero but still gets an entry, while a gap of 0.2
  // gets none, so the presence of the key is checked separately from its value.
  for (const Row& row : {Row{0.349, true, -static_cast<double>(0.3f)}, Row{0.351, true, -static_cast<double>(0.4f)},
                         Row{0.04, true, -0.0}, Row{-0.2, false, 0}}) {
    BoxPairAtTheEnd(row.depth);
    block->ComputeMidpointOfFALineWithTwoAdjacentTeeth(kUpperArch);
    block->ComputeCollisionSumValueWhenModuleIsOpened(kUpperArch);
    const auto& sums = block->GetCollisionSums(kUpperArch);
    ASSERT_EQ(sums.count(5), row.stored ? 1u : 0u) << row.depth;
    if (row.stored) EXPECT_EQ(sums.at(5), row.value) << row.depth;
  }
}

TEST_F(IprBlockTest, TheRoundingRuleHoldsTheDepthAsAFloat) {
  struct Row {
    double in, out;
  };
  // Only the negative inputs here are rounded. The positive 0.2 comes back unchanged as a double;
  // 0.2f would fail the exact comparison.
  for (const Row& row : {Row{-0.35, -static_cast<double>(0.4f)}, Row{-0.34, -static_cast<double>(0.3f)}, Row{0.2, 0.2}})
    EXPECT_EQ(SetIprFB::RoundOverlap(row.in), row.out) << row.in;
}

TEST_F(IprBlockTest, AnOverlapOfAnAlmostZeroDepthIsStoredButNeverShown) {
  BoxPairAtTheEnd(0.04);
  Open();
  block->PlaySingleStep(kUpperArch, 1, false);
  // Confirms that the entry exists, so the hidden label is due to its value of zero and not to a
  // missing overlap.
  ASSERT_EQ(block->GetCollisionSums(kUpperArch).count(5), 1u);
  EXPECT_FALSE(Label(5)->GetVisible());
}

TEST_F(IprBlockTest, ContactPointIsTheMidpointOfTheFaPointsThroughTheActors) {
  block->ComputeMidpointOfFALineWithTwoAdjacentTeeth(kUpperArch);
  auto world = [&](ToothID id) {
    CVector3d p = Tooth(id)->GetToothFeatureObject()->GetFAPoint();
    // FA points are stored in the tooth's own frame, and the actor's user transform takes them to
    // world coordinates.
    vtkLinearTransform::SafeDownCast(Tooth(id)->GetToothActor()->GetUserTransform())
        ->TransformPoint(p.Data(), p.Data());
    return p;
  };
  const CVector3d expected = (world(8) + world(9)) / 2.0;
  EXPECT_LT((block->GetFAMidpoints().at(8) - expected).Length(), 1e-9);
  EXPECT_EQ(block->GetFAMidpoints().count(14), 0u);  // the last tooth keys no pair
}

// The FA points of 5 and 6 moved so that the contact point lies 5 mm from
// the jaw's middle point along the direction.
TEST_F(IprBlockTest, LabelPointLies12AwayFromTheJawMiddle) {
  block->InitialIprObject();
  for (const CVector3d& direction : {CVector3d(0, 0, 1), CVector3d(0, 0, -1), CVector3d(0.6, -0.8, 0)}) {
    // The middle point comes in the arch's frame and is moved to world coordinates, where the FA
    // points and the label point are compared.
    CVector3d r = block->ComputeRemoteTeethMiddlePoint(kUpperArch);
    mouth->GetArchObject(kUpperArch)->GetArchTransform()->TransformPoint(r.Data(), r.Data());
    const CVector3d m = r + direction * 5.0;
    // Both teeth get the same world point, each through its own inverse transform, so their
    // midpoint is exactly m. For the direction (0, 0, 1), m is r + (0, 0, 5) and the label is
    // expected at r + (0, 0, 17).
    for (ToothID id : {5, 6}) {
      CVector3d local = m;
      vtkLinearTransform::SafeDownCast(Tooth(id)->GetToothActor()->GetUserTransform())
          ->GetLinearInverse()
          ->TransformPoint(local.Data(), local.Data());
      Tooth(id)->GetToothFeatureObject()->SetFAPoint(local);
    }
    block->SetOneItemPosition(5);
    const CVector3d labelPoint = Label(5)->GetLabelPoint();
    EXPECT_LT((labelPoint - (m + direction * 12.0)).Length(), 1e-4) << direction[2];
  }
}

TEST_F(IprBlockTest, WithTheLastToothMissingTheHighestRemainingOneIsTheEndTooth) {
  const CVector3d before = block->ComputeRemoteTeethMiddlePoint(kUpperArch);
  // The centre of the mesh's bounding box, not the mean of its points. It is left in the arch's
  // frame, without the arch transform, to match the result it is compared with.
  auto centre = [&](ToothID id) {
    double b[6];
    Tooth(id)->GetToothPolyData()->GetBounds(b);
    CVector3d c((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2);
    Tooth(id)->GetCoordinateSystem()->GetTransform()->TransformPoint(c.Data(), c.Data());
    return c;
  };
  // Teeth 15 and 16 are missing in the case: 3 and 14 are the end teeth.
  EXPECT_LT((before - (centre(3) + centre(14)) / 2.0).Length(), 1e-9);
}

TEST_F(IprBlockTest, MaximumIsTheOverlapOrOneValueWithout) {
  BoxPairAtTheEnd(0.3);
  block->ComputeMidpointOfFALineWithTwoAdjacentTeeth(kUpperArch);
  block->ComputeCollisionSumValueWhenModuleIsOpened(kUpperArch);
  Put(kUpperArch, 1, 5, 0.2);
  // One 0.2 stays below the overlap of 0.3, which gives -1. The second brings the total to 0.4 and
  // the answer becomes its step, 4.
  EXPECT_EQ(block->IsExpandBigIprValue(5), -1);
  Put(kUpperArch, 4, 5, 0.2);
  EXPECT_EQ(block->IsExpandBigIprValue(5), 4);
  // Without an overlap one value fills the pair.
  block->Clearm_IPRMapWithStep(kUpperArch);
  BoxPairAtTheEnd(-0.2);
  // The sums are stored, so they have to be computed again after the boxes move; otherwise the old
  // overlap of 0.3 would still apply.
  block->ComputeCollisionSumValueWhenModuleIsOpened(kUpperArch);
  ASSERT_EQ(block->GetCollisionSums(kUpperArch).count(5), 0u);
  EXPECT_EQ(block->IsExpandBigIprValue(5), -1);
  Put(kUpperArch, 2, 5, 0.2);
  EXPECT_EQ(block->IsExpandBigIprValue(5), 2);
  // An id without values gives the same -1 as a pair that still has room.
  EXPECT_EQ(block->IsExpandBigIprValue(40), -1);
}

// ---- automatic IPR ----

TEST_F(IprBlockTest, AutomaticIprPutsRoundedOverlapsAtStepZero) {
  struct Row {
    double depth;
    double stored;
  };
  for (const Row& row : {Row{0.2, static_cast<double>(0.2f)}, Row{0.1, -1}}) {
    // Clears what the previous row stored and saved, so that the checks below speak for this call
    // alone. The 0.1 row then expects -1, as an overlap that small is not stored.
    block->Clearm_IPRMapWithStep(kUpperArch);
    BoxPairAtTheEnd(row.depth);
    ForgetSave(kUpperArch);
    block->AutoSetIpr(kUpperArch);
    EXPECT_EQ(Stored(kUpperArch, 0, 5), row.stored) << row.depth;
    if (row.stored > 0) {
      EXPECT_EQ(Colour(Label(5)), kRed);
      EXPECT_TRUE(Label(5)->GetRedState());
      EXPECT_TRUE(Saved(kUpperArch));
      EXPECT_EQ(SavedValue(kUpperArch, 0, 5), row.stored);
      EXPECT_TRUE(block->IsAutoSetIpr(kUpperArch));
    }
  }
}

TEST_F(IprBlockTest, AutomaticIprOverwritesStepZeroAndLeavesOtherSteps) {
  BoxPairAtTheEnd(0.3);
  Put(kUpperArch, 0, 5, 0.6);
  Put(kUpperArch, 3, 5, 0.2);
  block->AutoSetIpr(kUpperArch);
  // The overlap replaces the 0.6 rather than adding to it, and the 0.2 at step 3 is not
  // subtracted.
  EXPECT_EQ(Stored(kUpperArch, 0, 5), static_cast<double>(0.3f));
  EXPECT_EQ(Stored(kUpperArch, 3, 5), 0.2);
  int entries = 0;
  // Counts the entries directly, because a lookup by tooth need not reveal a duplicate left beside
  // the new value.
  for (const IPRValueInfo& entry : *block->Getm_WholeIPRMap(kUpperArch)->at(0)) entries += entry.toothId == 5;
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace ipr_test
