// Resetting a plan, wiring it to the case, and showing its stages on the case model.
#include <vtkActor.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include "core/ArchObject.h"
#include "movement/MoveArchFB.h"
#include "plan/tests/PlanFixture.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace plan_test {
namespace {

// Builds small plans on the fixture's case and compares what RecoveryStage leaves on the tooth
// actors, tooth frames and jaw transform with what the plan stored. BuildPlan takes one map of
// motions per node and generates the stages; GetToothStageMatrix then gives the expected placement
// of a tooth at a stage. A shift of 1.0 mm makes four stages, so plans built that way have stages
// 0 to 4. The teeth, mouth and plans are shared within a test, so a check also sees the effect of
// the stage shown before it. Placements are compared exactly, without a tolerance.
constexpr ToothID kTooth = 6;
constexpr ToothID kOtherTooth = 11;
constexpr ToothID kLowerTooth = 24;

ToothMotion Shift(double x) { return {0, {0, 0, 1}, {x, 0, 0}}; }

TEST_F(PlanTest, AResetPlanHoldsThePresentTeethOfItsJawOnly) {
  // Setting the data alone does not fill in the teeth: a plan that was not reset has no tooth
  // entries.
  TreatmentPlanObject fresh(kUpperArch);
  fresh.SetData(&data, mouth);
  EXPECT_TRUE(fresh.GetToothStageInfos().empty());
  EXPECT_EQ(fresh.GetCurrentStep(), 0);

  BuildPlan(*upper, {{}, {{kTooth, Shift(1.0)}}});
  upper->SetTreatmentName("plan a");
  // Stage 2 makes the current step non-zero, so the 0 expected below has to come from ResetPlan.
  upper->RecoveryStage(2, nullptr);
  upper->ResetPlan();
  EXPECT_EQ(upper->GetNodeNum(), 0);
  EXPECT_EQ(upper->GetStepNum(), 0);
  EXPECT_EQ(upper->GetCurrentStep(), 0);
  EXPECT_EQ(upper->GetTreatmentName(), "");
  EXPECT_FALSE(upper->HasAttachments());
  EXPECT_EQ(upper->GetTeeth(), UpperTeeth());
  ASSERT_EQ(upper->GetToothStageInfos().size(), UpperTeeth().size());
  EXPECT_EQ(upper->GetToothStageInfos().count(kMissingTooth), 0u);
  for (const auto& [id, info] : upper->GetToothStageInfos()) {
    EXPECT_EQ(info.toothId, id);
    EXPECT_TRUE(info.stageTransforms.empty());
    // -1 at both ends stands for a range that is not set yet; GenerateStages sets it, beginning at
    // 0.
    EXPECT_EQ(info.stageRangeBegin, -1);
    EXPECT_EQ(info.stageRangeEnd, -1);
  }
  EXPECT_EQ(lower->GetTeeth(), LowerTeeth());
}

TEST_F(PlanTest, TheVisibleJawDecidesWhichPlanShowsItsTeeth) {
  BuildPlan(*upper, {{}, {{kTooth, Shift(1.0)}}});
  BuildPlan(*lower, {{}, {{kLowerTooth, Shift(1.0)}}});
  struct Row {
    int visible;
    bool upperShown, lowerShown;
  };
  // The rows run on the same actors, so the second has to hide the lower teeth that the first
  // showed, and the third has to swap the two jaws.
  for (const Row& row : {Row{kBothArch, true, true}, Row{kUpperArch, true, false}, Row{kLowerArch, false, true}}) {
    upper->SetArchVisible(row.visible);
    lower->SetArchVisible(row.visible);
    upper->RecoveryStage(1, nullptr);
    lower->RecoveryStage(1, nullptr);
    for (ToothID id : UpperTeeth()) EXPECT_EQ(Tooth(id)->GetToothActor()->GetVisibility() != 0, row.upperShown) << id;
    for (ToothID id : LowerTeeth()) EXPECT_EQ(Tooth(id)->GetToothActor()->GetVisibility() != 0, row.lowerShown) << id;
  }
}

// A jaw moved by a key and back keeps a round-off in its transform: the plan
// does not move the jaw for it; the smallest key step does.
TEST_F(PlanTest, AJawMovedAndBackIsNotMovedByThePlan) {
  BuildPlan(*upper, {{}, {{kTooth, Shift(1.0)}}});
  struct Row {
    const char* what;
    double mm, degrees, residue;
    bool moved;
  };
  const Row rows[] = {
      {"unmoved", 0, 0, 0, false},
      {"a round-off of 1e-9", 0, 0, 1e-9, false},
      {"one key shift, 0.1 mm", 0.1, 0, 0, true},
      {"one key turn, 1 degree", 0, 1, 0, true},
      {"a typed shift of 0.01 mm", 0.01, 0, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    vtkNew<vtkTransform> jaw;
    // With PostMultiply the turn is applied first and the shift after it, so the shift stays along
    // x whatever the turn.
    jaw->PostMultiply();
    jaw->RotateWXYZ(row.degrees, 0, 1, 0);
    jaw->Translate(row.mm, 0, 0);
    jaw->Update();
    vtkNew<vtkMatrix4x4> m;
    m->DeepCopy(jaw->GetMatrix());
    // The residue goes into the three translation elements and, below, into one rotation element,
    // so both parts are nearly but not quite the identity. For comparison, the 1 degree row
    // changes that same rotation element by sin 1 degree, about 0.0175.
    for (int i = 0; i < 3; ++i) m->SetElement(i, 3, m->GetElement(i, 3) + row.residue);
    m->SetElement(0, 2, m->GetElement(0, 2) + row.residue);
    jaw->SetMatrix(m);
    upper->SetArchTransform(jaw);
    // Zero is neither of the expected answers, -1 and 4, so a call that left step untouched would
    // fail.
    int step = 0;
    upper->GetArchMoveStep(step);
    EXPECT_EQ(step, row.moved ? upper->GetStepNum() : -1);
  }
}

TEST_F(PlanTest, TheJawMoveStepIsTheLastStageOnlyWhenThePlanMovesTheJaw) {
  BuildPlan(*upper, {{}, {{kTooth, Shift(1.0)}}});
  int step = 0;
  upper->GetArchMoveStep(step);
  EXPECT_EQ(step, -1);
  vtkNew<vtkTransform> jaw;
  jaw->Translate(0, 1.5, 0);
  upper->SetArchTransform(jaw);
  upper->GetArchMoveStep(step);
  EXPECT_EQ(step, upper->GetStepNum());
  jaw->Translate(5, 0, 0);  // the plan keeps its own copy
  EXPECT_NE(Elements(upper->GetArchTransform()->GetMatrix()), Elements(jaw->GetMatrix()));

  // Puts the plan's stored jaw transform on the mouth's jaw directly, without a stage being shown.
  upper->RestoreArchTransform();
  vtkTransform* jawTransform = mouth->GetArchObject(kUpperArch)->GetArchTransform();
  jawTransform->Update();
  EXPECT_EQ(Elements(jawTransform->GetMatrix()), Elements(upper->GetArchTransform()->GetMatrix()));
}

TEST_F(PlanTest, AStagePastTheEndShowsTheLastStageOnce) {
  BuildPlan(*upper, {{}, {{kTooth, Shift(1.0)}}});
  const int last = upper->GetStepNum();
  const std::array<double, 16> atLast = Elements(upper->GetToothStageMatrix(kTooth, last));

  // Starting from stage 1 makes the next call a real change: last + 5 is 9, which is cut to 4, and
  // the teeth are placed there.
  upper->RecoveryStage(1, nullptr);
  EXPECT_EQ(upper->RecoveryStage(last + 5, nullptr), last);
  EXPECT_EQ(Elements(FrameMatrix(kTooth)), atLast);

  // Already at the last stage: nothing is touched, not even a tooth moved since.
  Move(kTooth, Shift(0.3));
  const std::array<double, 16> movedByHand = Elements(FrameMatrix(kTooth));
  std::vector<ToothID> shown;
  EXPECT_EQ(upper->RecoveryStage(last + 5, &shown), last);
  EXPECT_EQ(Elements(FrameMatrix(kTooth)), movedByHand);
  EXPECT_TRUE(shown.empty());

  // Without nodes the last stage is 0, so a request for 3 is cut to 0. This plan was given no data
  // either, so the call has to manage without a mouth.
  TreatmentPlanObject empty(kUpperArch);
  EXPECT_EQ(empty.RecoveryStage(3, nullptr), 0);
  EXPECT_EQ(empty.GetCurrentStep(), 0);
}

TEST_F(PlanTest, EachStagePlacesTheTeethAndTheLastOneMovesTheJaw) {
  MoveArchFB jawBlock;
  jawBlock.SetMolvraData(&data);
  jawBlock.OpenFunctionBlock();
  upper->SetMoveArchFB(&jawBlock);
  BuildPlan(*upper, {{}, {{kTooth, Shift(1.0)}}});
  vtkNew<vtkTransform> jaw;
  jaw->Translate(0, 1.5, 0);
  // vtkTransform pre-multiplies by default, so points are turned by 2 degrees first and then
  // shifted by 1.5.
  jaw->RotateZ(2.0);
  upper->SetArchTransform(jaw);
  vtkTransform* jawTransform = mouth->GetArchObject(kUpperArch)->GetArchTransform();
  vtkNew<vtkMatrix4x4> identity;
  const int last = upper->GetStepNum();

  // The order enters the last stage twice and leaves it twice: the jaw has to move at 4, return to
  // the identity at 0, move again and return at 1. A jaw left where the last stage put it would
  // fail at stage 0 or 1.
  for (int stage : {last, 0, 2, last, 1}) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    std::vector<ToothID> shown;
    EXPECT_EQ(upper->RecoveryStage(stage, &shown), stage);
    EXPECT_EQ(upper->GetCurrentStep(), stage);
    EXPECT_EQ(shown, UpperTeeth());
    for (ToothID id : UpperTeeth())
      EXPECT_EQ(Elements(FrameMatrix(id)), Elements(upper->GetToothStageMatrix(id, stage))) << id;
    jawTransform->Update();
    EXPECT_EQ(Elements(jawTransform->GetMatrix()), stage == last ? Elements(jaw->GetMatrix()) : Elements(identity));
  }
}

TEST_F(PlanTest, AToothExtractedInTheLastNodeIsHiddenAtEveryStage) {
  Move(kTooth, Shift(1.0));
  // This node still has kOtherTooth; the extraction flag is set after it and enters the plan with
  // the second AddNode.
  upper->AddNode();
  Tooth(kOtherTooth)->SetIsPullOut(true);
  Move(kTooth, Shift(0.5));
  upper->AddNode();
  // Clears the flag on the tooth once the node has recorded it, so the hidden actor and the true
  // flag checked below must come from the plan, not from a state left over on the tooth.
  Tooth(kOtherTooth)->SetIsPullOut(false);
  ASSERT_TRUE(upper->GenerateStages());
  EXPECT_TRUE(upper->IsToothInLastNode(kOtherTooth));
  EXPECT_FALSE(upper->IsToothInLastNode(kTooth));
  EXPECT_EQ(upper->GetPullOutTeethList(), std::vector<ToothID>{kOtherTooth});
  // Stage 0 is included although the tooth was still present in the earlier nodes: the last node
  // decides for the whole plan.
  for (int stage = 0; stage <= upper->GetStepNum(); ++stage) {
    std::vector<ToothID> shown;
    upper->RecoveryStage(stage, &shown);
    EXPECT_FALSE(Tooth(kOtherTooth)->GetToothActor()->GetVisibility()) << stage;
    EXPECT_TRUE(Tooth(kOtherTooth)->GetIsPullOut()) << stage;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), kOtherTooth), 0) << stage;
    EXPECT_TRUE(Tooth(kTooth)->GetToothActor()->GetVisibility()) << stage;
  }
}

TEST_F(PlanTest, TheSingleToothFormShowsTheToothWhileItsJawIsHidden) {
  BuildPlan(*upper, {{}, {{kTooth, Shift(1.0)}}});
  upper->SetArchVisible(kLowerArch);
  upper->RecoveryStage(upper->GetStepNum(), nullptr);
  // Precondition: the tooth is hidden now, so its visibility after the next call is the work of
  // the single-tooth form.
  ASSERT_FALSE(Tooth(kTooth)->GetToothActor()->GetVisibility());
  // A ToothID instead of a vector pointer picks the overload for one tooth. It places and shows
  // that tooth but leaves the current step at 4 and the other teeth hidden.
  upper->RecoveryStage(2, kTooth);
  EXPECT_TRUE(Tooth(kTooth)->GetToothActor()->GetVisibility());
  EXPECT_EQ(Elements(FrameMatrix(kTooth)), Elements(upper->GetToothStageMatrix(kTooth, 2)));
  EXPECT_FALSE(Tooth(kOtherTooth)->GetToothActor()->GetVisibility());
  EXPECT_EQ(upper->GetCurrentStep(), upper->GetStepNum());
}

// A plan whose generation stopped part way (a tooth lost its object) has
// teeth without placements at the later stages: showing such a stage leaves
// those teeth alone instead of reading a placement that is not there.
TEST_F(PlanTest, ShowingAStageSkipsTeethWithoutAPlacementThere) {
  const std::string otherRoot = molvra::test::MakeTempDir("plan_other");
  MolvraData other;
  molvra::test::MovementCaseOptions options;
  // The second case has the same upper teeth except kOtherTooth, so generating against it fails at
  // that tooth, after the teeth before it have got their stages.
  for (ToothID id : UpperTeeth())
    if (id != kOtherTooth) options.teeth.push_back(id);
  molvra::test::BuildMovementCase(other, otherRoot, "case_other", options);

  Move(kTooth, Shift(1.0));
  upper->AddNode();
  // The nodes survive the change of data: they were recorded from the fixture's case, and
  // generation then looks for the teeth in the other one.
  upper->SetData(&other, other.GetMouthObject());
  EXPECT_FALSE(upper->GenerateStages());
  // Back to the fixture's case before a stage is shown, because the frames read below belong to
  // it. The failed run leaves a step count but no placements for the last tooth, which the asserts
  // confirm.
  upper->SetData(&data, mouth);
  ASSERT_GT(upper->GetStepNum(), 0);
  ASSERT_TRUE(upper->GetToothStepTransforms(UpperTeeth().back()).empty());
  // The teeth before the failure keep their stages.
  EXPECT_EQ(upper->GetToothStepTransforms(UpperTeeth().front()).size(),
            static_cast<std::size_t>(upper->GetStepNum() + 1));

  const std::array<double, 16> before = Elements(FrameMatrix(UpperTeeth().back()));
  std::vector<ToothID> shown;
  EXPECT_EQ(upper->RecoveryStage(2, &shown), 2);
  EXPECT_EQ(Elements(FrameMatrix(UpperTeeth().back())), before);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), UpperTeeth().back()), 0);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), UpperTeeth().front()), 1);
  // The single-tooth form finds no placement for this tooth either and has to leave its frame
  // alone.
  upper->RecoveryStage(2, UpperTeeth().back());
  EXPECT_EQ(Elements(FrameMatrix(UpperTeeth().back())), before);
  // With an error code remove_all reports a failure instead of throwing, so a directory that
  // cannot be removed does not fail the test.
  std::error_code ec;
  std::filesystem::remove_all(otherRoot, ec);
}

}  // namespace
}  // namespace plan_test
