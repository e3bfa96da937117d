// What a plan tells the views: moving flags, neighbour collisions, stage
// matrices, IPR values, and the attachment kinds some outputs leave out.
#include <cmath>
#include <functional>
#include <list>

#include <vtkCubeSource.h>
#include <vtkNew.h>
#include <vtkTriangleFilter.h>

#include "attachment/SetIprFB.h"
#include "plan/AttachmentInfoForUI.h"
#include "plan/AttachmentKindSets.h"
#include "plan/CollisionInfo.h"
#include "attachment/IprInfo.h"
#include "plan/TeethMoveInfo.h"
#include "plan/tests/PlanFixture.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace plan_test {
namespace {

constexpr ToothID kTooth = 6;
constexpr ToothID kOtherTooth = 11;

// The first member is the turn and the second its axis, so with a turn of 0 the axis has no effect
// and the tooth only slides along x.
ToothMotion Shift(double x) { return {0, {0, 0, 1}, {x, 0, 0}}; }

// Looks entries up by FDI number, since that is how the table names teeth. A missing entry fails
// the test as well as returning false, so it cannot pass for a tooth at rest.
bool MovingIn(const TeethMoveInfo& table, ToothID id, int stage) {
  for (const ToothMoveEntry& e : table.items)
    if (e.toothFDI == ToothIDToFDI(id) && e.step == stage) return e.isMoving;
  ADD_FAILURE() << "no entry for " << id << " at " << stage;
  return false;
}

TEST_F(PlanTest, AToothIsFlaggedAtTheStageBeforeItMovesAndAtTheLastStageItMovedInto) {
  // kOtherTooth moves only between stages 3 and 4, turning a little.
  const std::vector<std::map<ToothID, ToothMotion>> nodes = {
      {}, {{kTooth, Shift(0.75)}}, {{kOtherTooth, {2.5, {0.2, 0.5, 1}, {0.2, 0.1, 0}}}}, {{kTooth, Shift(0.5)}}};
  // The 0.75 shift takes stages 0 to 3, the small turn 3 to 4, and the 0.5 shift 4 to 6. Dropping
  // the last node therefore makes 4 the last stage, with the rest of the plan the same.
  for (bool fourIsLast : {false, true}) {
    SCOPED_TRACE(fourIsLast ? "4 is the last stage" : "the plan goes on to stage 6");
    upper->ResetPlan();
    // The same teeth serve both passes, so their frames are reset along with the plan before the
    // second one is built.
    for (ToothID id : UpperTeeth()) Frame(id)->SetMatrix(nullptr);
    BuildPlan(*upper, fourIsLast ? std::vector<std::map<ToothID, ToothMotion>>(nodes.begin(), nodes.end() - 1) : nodes);
    ASSERT_EQ(upper->GetStepNum(), fourIsLast ? 4 : 6);
    // A flag at stage s speaks of the move from s to s + 1, so the move from 3 to 4 shows at 3.
    // The last stage has no next one and shows the move into it instead, which is why 4 is flagged
    // only when the plan ends there.
    for (int stage = 0; stage <= upper->GetStepNum(); ++stage)
      EXPECT_EQ(upper->IsToothMovingAtStep(kOtherTooth, stage), stage == 3 || (fourIsLast && stage == 4)) << stage;

    TeethMoveInfo table;
    upper->GetTeethMoveInfo(&table);
    EXPECT_EQ(table.archType, kUpperArch);
    // One entry for each tooth and stage, with stage 0 counted: a plan whose last stage is 4 has
    // five per tooth.
    EXPECT_EQ(table.items.size(), UpperTeeth().size() * (upper->GetStepNum() + 1));
    EXPECT_TRUE(MovingIn(table, kOtherTooth, 3));
    EXPECT_EQ(MovingIn(table, kOtherTooth, 4), fourIsLast);
    EXPECT_TRUE(MovingIn(table, kTooth, 0));
  }
  // Implants and pulled-out teeth are not listed.
  Tooth(kTooth)->SetToothType(TOOTH_TYPE_IMPLANT);
  // The stages are not generated again after these two edits, so the table has to follow the teeth
  // as they are now and not as they were when the plan was built.
  Tooth(kOtherTooth)->SetIsPullOut(true);
  TeethMoveInfo table;
  upper->GetTeethMoveInfo(&table);
  EXPECT_EQ(table.items.size(), (UpperTeeth().size() - 2) * (upper->GetStepNum() + 1));
  for (const ToothMoveEntry& e : table.items) {
    EXPECT_NE(e.toothFDI, ToothIDToFDI(kTooth));
    EXPECT_NE(e.toothFDI, ToothIDToFDI(kOtherTooth));
  }
}

TEST_F(PlanTest, TheStageMatrixPastTheEndIsTheLastAndBeforeStageZeroThereIsNone) {
  BuildPlan(*upper, {{}, {{kTooth, Shift(1.0)}}});
  const int last = upper->GetStepNum();
  // Asking for a later stage is allowed and gives the end pose, so a jaw with fewer stages can be
  // shown beside a longer one. A negative stage gives null, which a caller has to check for.
  EXPECT_EQ(Elements(upper->GetToothStageMatrix(kTooth, last + 7)), Elements(upper->GetToothStageMatrix(kTooth, last)));
  EXPECT_EQ(upper->GetToothStageMatrix(kTooth, -1), nullptr);
  EXPECT_EQ(upper->GetToothStageMatrix(kMissingTooth, 1), nullptr);
  // A tooth has one transform per stage and one for the start, hence last + 1. A tooth that is not
  // there gives an empty list rather than a list of nulls.
  EXPECT_EQ(upper->GetToothStepTransforms(kTooth).size(), static_cast<std::size_t>(last + 1));
  EXPECT_TRUE(upper->GetToothStepTransforms(kMissingTooth).empty());
  EXPECT_EQ(Elements(upper->GetTheLastStepToothTransform(kTooth)->GetMatrix()),
            Elements(upper->GetToothStageMatrix(kTooth, last)));
  EXPECT_EQ(upper->GetTheLastStepToothTransform(kMissingTooth), nullptr);
}

// A plan without stages answers every stage query with nothing.
TEST_F(PlanTest, APlanWithoutStagesGivesNoCollisionNoMoveAndNoMatrix) {
  upper->AddNode();  // one node, no stages
  // Stages lie between nodes, so one node yields none, yet generating them still counts as a
  // success.
  ASSERT_TRUE(upper->GenerateStages());
  CollisionInfo collisions;
  upper->GetCollisionInfo(&collisions);
  EXPECT_EQ(collisions.count, 0);
  EXPECT_TRUE(collisions.items.empty());
  // Stage 0 is a valid answer to this question, so "no collision" has to be -1.
  EXPECT_EQ(upper->GetFirstCollisionStep(kTooth, kTooth + 1), -1);
  // Infinity stands for an unknown distance: compared with any finite limit it reads as far apart,
  // never as an overlap.
  EXPECT_TRUE(std::isinf(upper->GetTwoTeethDistance(kTooth, kTooth + 1, 0)));
  EXPECT_FALSE(upper->IsToothMovingAtStep(kTooth, 0));
  EXPECT_EQ(upper->GetToothStageMatrix(kTooth, 0), nullptr);
  EXPECT_EQ(upper->GetTheLastStepToothTransform(kTooth), nullptr);
  AttachmentInfoForUI attachments;
  upper->GetAttachmentInfoForUI(&attachments);
  EXPECT_EQ(attachments.count, 0);
  EXPECT_TRUE(attachments.items.empty());
  // The jaw is filled in even when there is nothing to list.
  EXPECT_EQ(attachments.archType, kUpperArch);
  EXPECT_FALSE(upper->IsAttachmentTInstallStep(0));
}

TEST_F(PlanTest, IprValuesOfTheJawAreListedInStageOrder) {
  SetIprFB ipr;
  upper->SetIprFB(&ipr);
  // Both jaws share one block, so each plan has to pick out the values of its own jaw; the checks
  // on the lower jaw below depend on that.
  lower->SetIprFB(&ipr);
  EXPECT_FALSE(upper->HasIpr());
  // Stage 5 is put in before stage 0, so the order of the result cannot come from the order of the
  // calls.
  ipr.SetSingleStepIPRList(5, new std::list<IPRValueInfo>{{5, 7, 8, 0.45}}, kUpperArch);
  ipr.SetSingleStepIPRList(0, new std::list<IPRValueInfo>{{0, 3, 4, 0.3}, {0, 12, 13, 0.1}}, kUpperArch);
  EXPECT_TRUE(upper->HasIpr());
  EXPECT_FALSE(lower->HasIpr());

  IprInfo info;
  upper->GetIprInfo(&info);
  EXPECT_EQ(info.archType, kUpperArch);
  ASSERT_EQ(info.count, 3);
  ASSERT_EQ(info.items.size(), 3u);
  // Tooth ids come out as FDI numbers, for example 7 and 8 as 12 and 11. The text is rounded to
  // one decimal, 0.45 to "0.5", while the value beside it stays 0.45.
  const struct {
    int stage, first, second;
    const char* text;
    double value;
  } expected[] = {{0, 16, 15, "0.3", 0.3}, {0, 24, 25, "0.1", 0.1}, {5, 12, 11, "0.5", 0.45}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(info.items[k].secondStep, expected[k].stage) << k;
    EXPECT_EQ(info.items[k].firstToothFDI, expected[k].first) << k;
    EXPECT_EQ(info.items[k].secondToothFDI, expected[k].second) << k;
    EXPECT_EQ(info.items[k].valueText, expected[k].text) << k;
    EXPECT_EQ(info.items[k].value, expected[k].value) << k;
  }
  IprInfo none;
  lower->GetIprInfo(&none);
  EXPECT_EQ(none.count, 0);
}

TEST(AttachmentKindSetsTest, EachSetLeavesOutItsOwnKindsByExactName) {
  struct Row {
    const char* name;
    bool query, memory, file;
  };
  // The three sets share e1, e2 and f1. Only the step query adds f3, and only the file list adds
  // g3 and g4. The other rows differ by case, a trailing blank or one character, and must not
  // match.
  const Row rows[] = {
      {"e1", true, true, true},    {"e2", true, true, true},    {"f1", true, true, true},
      {"f3", true, false, false},  {"g3", false, false, true},  {"g4", false, false, true},
      {"F1", false, false, false}, {"e3", false, false, false}, {"f1 ", false, false, false},
      {"", false, false, false},   {"a1", false, false, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(IsAttachmentKindExcluded(AttachmentKindSet::InstallStepQuery, row.name), row.query) << row.name;
    EXPECT_EQ(IsAttachmentKindExcluded(AttachmentKindSet::InstallListMemory, row.name), row.memory) << row.name;
    EXPECT_EQ(IsAttachmentKindExcluded(AttachmentKindSet::InstallListFile, row.name), row.file) << row.name;
  }
}

// Three box teeth in a row: 3 and 4 start 0.5 apart, 5 far away. Tooth 4
// moves into tooth 3 by 0.3 over four stages, then back by a given amount.
class BoxTeethTest : public ::testing::Test {
 protected:
  static vtkSmartPointer<vtkPolyData> Box(double x0, double x1, double half) {
    vtkNew<vtkCubeSource> cube;
    cube->SetBounds(x0, x1, -half, half, -half, half);
    // The cube source emits four-sided faces; the filter turns them into triangles.
    vtkNew<vtkTriangleFilter> triangles;
    triangles->SetInputConnection(cube->GetOutputPort());
    triangles->Update();
    vtkSmartPointer<vtkPolyData> mesh = triangles->GetOutput();
    return mesh;
  }
  void SetUp() override {
    root = molvra::test::MakeTempDir("plan_boxes");
    molvra::test::MovementCaseOptions options;
    options.teeth = {3, 4, 5};
    options.lower = false;
    molvra::test::BuildMovementCase(data, root, "case_boxes", options);
    mouth = data.GetMouthObject();
    // The face of tooth 3 at x = 1 and that of tooth 4 at x = 1.5 leave the gap of 0.5. Tooth 4 is
    // narrower in y and z, so moving it along x pushes its whole face into tooth 3.
    mouth->GetToothObject(3)->SetToothPolyData(Box(-1, 1, 1));
    mouth->GetToothObject(4)->SetToothPolyData(Box(1.5, 3.5, 0.5));
    mouth->GetToothObject(5)->SetToothPolyData(Box(20, 22, 1));
    plan.SetData(&data, mouth);
    plan.SetIsLocal(true);
    plan.ResetPlan();
  }
  void TearDown() override {
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the teardown.
    std::filesystem::remove_all(root, ec);
  }
  void ShiftTooth4(double x) {
    vtkNew<vtkTransform> t;
    // With PostMultiply the shift is applied after the current pose, along the world x axis.
    // Shifts add up from call to call: -0.8 and then 0.2 leaves the tooth at -0.6.
    t->PostMultiply();
    t->Concatenate(mouth->GetToothObject(4)->GetCoordinateSystem()->GetMatrix());
    t->Translate(x, 0, 0);
    t->Update();
    mouth->GetToothObject(4)->GetCoordinateSystem()->SetMatrix(t->GetMatrix());
  }

  std::string root;
  MolvraData data;
  MouthObject* mouth = nullptr;
  TreatmentPlanObject plan{kUpperArch};
};

TEST_F(BoxTeethTest, NeighboursOverlappingByMoreThanTheLimitAtTheEndAreReported) {
  struct Row {
    double back;  // final overlap 0.3 - back
    int entries;
  };
  // The gap runs 0.5 - 0.8 = -0.3 and then back to -0.1 or -0.2. Both rows overlap by 0.3 at stage
  // 4, but only the second still overlaps by more than the limit at the end, so only it gets an
  // entry.
  for (const Row& row : {Row{0.2, 0}, Row{0.1, 1}}) {
    SCOPED_TRACE("final overlap " + std::to_string(0.3 - row.back));
    plan.ResetPlan();
    // ShiftTooth4 adds to the current pose, so without this the second row would start where the
    // first one ended.
    mouth->GetToothObject(4)->GetCoordinateSystem()->SetMatrix(nullptr);
    plan.AddNode();
    ShiftTooth4(-0.8);
    plan.AddNode();
    ShiftTooth4(row.back);
    plan.AddNode();
    ASSERT_TRUE(plan.GenerateStages());
    // The way in takes four stages of 0.2 each and the way back one.
    ASSERT_EQ(plan.GetStepNum(), 5);
    EXPECT_NEAR(plan.GetTwoTeethDistance(3, 4, 4), -0.3, 1e-9);
    EXPECT_NEAR(plan.GetTwoTeethDistance(3, 4, 3), -0.1, 1e-9);
    // Stage 3 already overlaps by 0.1, which is not enough to count; stage 4 with 0.3 is the first
    // that does.
    EXPECT_EQ(plan.GetFirstCollisionStep(3, 4), 4);
    EXPECT_EQ(plan.GetFirstCollisionStep(4, 5), -1);

    CollisionInfo info;
    plan.GetCollisionInfo(&info);
    EXPECT_EQ(info.archType, kUpperArch);
    ASSERT_EQ(info.count, row.entries);
    ASSERT_EQ(info.items.size(), static_cast<std::size_t>(row.entries));
    if (row.entries == 0) continue;
    const StepValueEntry& e = info.items[0];
    EXPECT_EQ(e.firstStep, 4);
    EXPECT_EQ(e.secondStep, 5);  // tooth 4 moved into the last stage
    EXPECT_EQ(e.firstToothFDI, ToothIDToFDI(3));
    EXPECT_EQ(e.secondToothFDI, ToothIDToFDI(4));
    // The text is the depth without its sign, the value keeps it. Both belong to the final pose,
    // 0.5 - 0.8 + 0.1 = -0.2, not to the deeper stage 4.
    EXPECT_EQ(e.valueText, "0.2");
    EXPECT_NEAR(e.value, -0.2, 1e-9);
  }
}

// The table keeps each pair's last depths: a refill after the plan or a
// tooth's mesh changed must give what a plan that kept nothing gives.
TEST_F(BoxTeethTest, ARefillAfterAnEditGivesTheTableOfAPlanThatKeptNothing) {
  plan.AddNode();
  ShiftTooth4(-0.8);
  plan.AddNode();
  ShiftTooth4(0.1);
  plan.AddNode();
  ASSERT_TRUE(plan.GenerateStages());
  CollisionInfo before;
  // This first call fills the kept depths that the refills below must not reuse wrongly.
  plan.GetCollisionInfo(&before);
  ASSERT_EQ(before.count, 1);
  EXPECT_EQ(before.items[0].valueText, "0.2");

  // -1 already means "no collision", so -2 marks a value that fresh() has not set yet.
  int freshFirstStep = -2;
  // Builds a second plan from the same nodes and teeth. It has never filled a table, so its result
  // owes nothing to kept depths.
  auto fresh = [this, &freshFirstStep] {
    std::vector<NodeStru> nodes;
    plan.GetNodes(nodes);
    TreatmentPlanObject other{kUpperArch};
    other.SetData(&data, mouth);
    other.SetIsLocal(true);
    other.ResetPlan();
    other.SetNodes(nodes);
    EXPECT_TRUE(other.GenerateStages());
    CollisionInfo info;
    other.GetCollisionInfo(&info);
    freshFirstStep = other.GetFirstCollisionStep(3, 4);
    return info;
  };
  auto moveLastStage = [this](double x) {
    std::vector<NodeStru> nodes;
    plan.GetNodes(nodes);
    const NodeStru shared = nodes.back();
    nodes.back().DeepCopy(shared);  // the plan's own transforms stay as they are
    vtkTransform* t = nodes.back().teeth.at(4).transform;
    t->PostMultiply();
    t->Translate(x, 0, 0);
    t->Update();
    plan.SetNodes(nodes);
    // A failed assertion here leaves only the lambda; the loop goes on with its own checks.
    ASSERT_TRUE(plan.GenerateStages());
  };
  struct Row {
    const char* edit;
    std::function<void()> apply;
    int entries;
    const char* depth;
  };
  // The rows build on each other. From an overlap of 0.2 the end goes to 0.1, then 0.4. Widening
  // tooth 3 makes it 0.6 along x, but the corners of tooth 4 lie only 0.5 from the side faces of
  // tooth 3, hence "0.5". That last row changes a mesh without generating stages again.
  const std::vector<Row> rows = {
      {"tooth 4 ends 0.1 further back", [&] { moveLastStage(0.1); }, 0, ""},
      {"tooth 4 ends 0.3 further in", [&] { moveLastStage(-0.3); }, 1, "0.4"},
      {"tooth 3 widened by 0.2 in place", [&] { mouth->GetToothObject(3)->SetToothPolyData(Box(-1, 1.2, 1)); }, 1,
       "0.5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.edit);
    row.apply();
    CollisionInfo refill;
    plan.GetCollisionInfo(&refill);
    const CollisionInfo expected = fresh();
    ASSERT_EQ(refill.count, row.entries);
    ASSERT_EQ(expected.count, row.entries);
    for (int k = 0; k < row.entries; ++k) {
      EXPECT_EQ(refill.items[k].valueText, row.depth);
      EXPECT_EQ(refill.items[k].firstStep, expected.items[k].firstStep);
      EXPECT_EQ(refill.items[k].secondStep, expected.items[k].secondStep);
      // Compared exactly: a kept depth has to be the very number a new calculation gives.
      EXPECT_EQ(refill.items[k].value, expected.items[k].value);
    }
    // Relies on fresh() having run above for this row.
    EXPECT_EQ(plan.GetFirstCollisionStep(3, 4), freshFirstStep);
  }
}

}  // namespace
}  // namespace plan_test
