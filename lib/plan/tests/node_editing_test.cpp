// Adding, inserting, changing and removing key stages.
#include <vtkNew.h>

#include "plan/tests/PlanFixture.h"

namespace plan_test {
namespace {

// Shift() moves one of these teeth in nearly all cases; the second gives an insert or update a
// change that the plan's nodes do not hold yet.
constexpr ToothID kTooth = 6;
constexpr ToothID kOtherTooth = 11;

// Only x varies. At the 0.25 per stage that the pace checks below report, Shift(1.0) takes 4
// stages and Shift(1.5) takes 6.
ToothMotion Shift(double x) { return {0, {0, 0, 1}, {x, 0, 0}}; }

// Everything the node operations may change, for before/after comparisons.
struct PlanState {
  int stepNum = 0;
  std::vector<int> steps;
  // Indexed like the plan's nodes. Matrices are kept as 16 plain values, so a snapshot does not
  // follow later changes of the plan's transforms.
  std::vector<std::map<ToothID, std::array<double, 16>>> nodes;
  std::map<ToothID, std::map<int, std::array<double, 16>>> stages;
  // Doubles are compared exactly. Paces are not part of the state, so two equal states may still
  // differ in them.
  bool operator==(const PlanState& o) const {
    return stepNum == o.stepNum && steps == o.steps && nodes == o.nodes && stages == o.stages;
  }
};

PlanState StateOf(const TreatmentPlanObject& p) {
  PlanState s;
  s.stepNum = p.GetStepNum();
  std::vector<NodeStru> nodes;
  p.GetNodes(nodes);
  for (const NodeStru& node : nodes) {
    s.steps.push_back(node.step);
    std::map<ToothID, std::array<double, 16>> teeth;
    for (const auto& [id, info] : node.teeth) teeth[id] = Elements(info.transform->GetMatrix());
    s.nodes.push_back(teeth);
  }
  for (const auto& [id, info] : p.GetToothStageInfos())
    for (const auto& [stage, t] : info.stageTransforms) s.stages[id][stage] = Elements(t->GetMatrix());
  return s;
}

// One call on a plan without nodes gives two: the start node at stage 0 and the moved placement at
// stage 4.
TEST_F(PlanTest, AddNodeStartsAtIdentityAndAddsNothingWithoutAMove) {
  Move(kTooth, Shift(1.0));
  upper->AddNode();
  ASSERT_EQ(upper->GetNodeNum(), 2);
  std::vector<NodeStru> nodes;
  upper->GetNodes(nodes);
  vtkNew<vtkMatrix4x4> identity;
  EXPECT_EQ(nodes[0].step, 0);
  EXPECT_EQ(nodes[0].teeth.size(), UpperTeeth().size());
  for (const auto& [id, info] : nodes[0].teeth) EXPECT_EQ(Elements(info.transform->GetMatrix()), Elements(identity));
  EXPECT_EQ(nodes[1].step, 4);
  EXPECT_EQ(Elements(nodes[1].teeth[kTooth].transform->GetMatrix()), Elements(FrameMatrix(kTooth)));

  // The tooth has not moved since the last node, so neither the node count nor the stage count
  // grows.
  upper->AddNode();
  EXPECT_EQ(upper->GetNodeNum(), 2);
  EXPECT_EQ(upper->GetStepNum(), 4);
}

TEST_F(PlanTest, InsertNodeRefusesStagesOutsideThePlan) {
  BuildPlan(*upper, {{}, {{kTooth, Shift(1.0)}}});
  // With this move pending, the refusals below cannot come from there being nothing new to insert.
  Move(kOtherTooth, Shift(0.3));
  const PlanState before = StateOf(*upper);
  // The plan has 4 stages, so 4, 5 and -1 are tried; a stage equal to the stage count is refused
  // too.
  for (int stage : {upper->GetStepNum(), upper->GetStepNum() + 1, -1}) {
    EXPECT_EQ(upper->InsertNode(stage, {}, false, TREATMENT_PACE_BY_VALUE, 0.25, 3.0), -1) << stage;
    EXPECT_TRUE(StateOf(*upper) == before) << stage;
  }
}

TEST_F(PlanTest, InsertNodeGoesToIndexOneOnTwoNodesAndAfterTheNodeBeforeTheStageOtherwise) {
  BuildPlan(*upper, {{}, {{kTooth, Shift(1.0)}}});
  Move(kOtherTooth, Shift(0.3));
  EXPECT_EQ(upper->InsertNode(2, {}, false, TREATMENT_PACE_BY_VALUE, 0.25, 3.0), 1);
  EXPECT_EQ(upper->GetNodeNum(), 3);

  upper->ResetPlan();
  for (ToothID id : UpperTeeth()) Frame(id)->SetMatrix(nullptr);
  // Shifts add up from node to node: 1.5, 1.0 and 1.25 take 6, 4 and 5 stages, which puts the
  // nodes at 6, 10 and 15.
  BuildPlan(*upper, {{}, {{kTooth, Shift(1.5)}}, {{kTooth, Shift(1.0)}}, {{kTooth, Shift(1.25)}}});
  ASSERT_EQ(upper->GetNodeStep(1), 6);
  ASSERT_EQ(upper->GetNodeStep(2), 10);
  ASSERT_EQ(upper->GetNodeStep(3), 15);
  Move(kOtherTooth, Shift(0.3));
  // Stage 8 lies between node 1 (6) and node 2 (10), so the new node takes index 2 and the later
  // ones move up.
  EXPECT_EQ(upper->InsertNode(8, {}, false, TREATMENT_PACE_BY_VALUE, 0.25, 3.0), 2);
  EXPECT_EQ(upper->GetNodeNum(), 5);
}

TEST_F(PlanTest, InsertNodeRepeatingAKeyStageChangesNothing) {
  BuildPlan(*upper, {{}, {{kTooth, Shift(1.0)}}});
  Move(kTooth, Shift(-1.0));  // back to node 0 ... then forward again to node 1's placement
  Move(kTooth, Shift(1.0));
  const PlanState before = StateOf(*upper);
  // The tooth stands where node 1 has it, so the insert is refused although stage 1 is inside the
  // plan.
  EXPECT_EQ(upper->InsertNode(1, {}, false, TREATMENT_PACE_BY_VALUE, 0.25, 3.0), -1);
  EXPECT_TRUE(StateOf(*upper) == before);
}

TEST_F(PlanTest, UpdateNodeEqualToThePreviousNodeKeepsItsPlacementsButTakesUniformPaces) {
  BuildPlan(*upper, {{}, {{kTooth, Shift(1.0)}}, {{kTooth, Shift(1.0)}}});
  std::vector<NodeStru> nodes;
  upper->GetNodes(nodes);
  std::vector<ToothPaceInfo> entries;
  for (const auto& [id, info] : nodes[0].teeth) {
    ToothPaceInfo entry;
    entry.toothId = id;
    // Concatenating copies the matrix values into the entry's own transform, so the entry does not
    // share the node's.
    entry.transform->Concatenate(info.transform->GetMatrix());
    entries.push_back(entry);
  }
  const PlanState before = StateOf(*upper);
  upper->UpdateNode(1, entries, true, TREATMENT_PACE_BY_REFERENCE_STEP, 0.4, 5.0);
  // Holds although the paces change, because PlanState leaves them out; they are checked
  // separately below.
  EXPECT_TRUE(StateOf(*upper) == before);
  std::vector<NodeStru> after;
  upper->GetNodes(after);
  for (const auto& [id, info] : after[1].teeth) {
    EXPECT_EQ(info.posPace, 0.4) << id;
    EXPECT_EQ(info.degreePace, 5.0) << id;
  }
  double pos = 0, degree = 0;
  upper->GetToothPace(1, &pos, &degree);
  EXPECT_EQ(pos, 0.4);
  EXPECT_EQ(degree, 5.0);

  // A real change is taken.
  entries.clear();
  ToothPaceInfo moved;
  moved.toothId = kOtherTooth;
  moved.transform->Concatenate(Moved(kOtherTooth, Shift(0.5))->GetMatrix());
  entries.push_back(moved);
  upper->UpdateNode(1, entries, false, TREATMENT_PACE_BY_VALUE, 0.25, 3.0);
  after.clear();
  upper->GetNodes(after);
  EXPECT_EQ(Elements(after[1].teeth[kOtherTooth].transform->GetMatrix()), Elements(moved.transform->GetMatrix()));
}

TEST_F(PlanTest, SetNodesDropsANodeEqualToTheOneBefore) {
  BuildPlan(*upper, {{}, {{kTooth, Shift(1.0)}}});
  std::vector<NodeStru> nodes;
  upper->GetNodes(nodes);
  // The repeated start node is dropped, and node 1 keeps stage 4 because the repeat adds no
  // movement.
  upper->SetNodes({nodes[0], nodes[0], nodes[1]});
  EXPECT_EQ(upper->GetNodeNum(), 2);
  EXPECT_EQ(upper->GetNodeStep(1), 4);
  EXPECT_EQ(upper->GetStepNum(), 4);
}

TEST_F(PlanTest, NodeQueriesOutsideTheNodes) {
  BuildPlan(*upper, {{}, {{kTooth, Shift(1.5)}}, {{kTooth, Shift(1.0)}}});
  ASSERT_EQ(upper->GetNodeStep(1), 6);
  ASSERT_EQ(upper->GetNodeStep(2), 10);
  struct Row {
    int stage;
    bool before;
    int index;
  };
  // Nodes stand at 0, 6 and 10. With `before` set, the answer is the last node strictly below the
  // stage: 6 gives 0 and 11 gives 2. Without it, a node on the stage itself counts, so 6 gives 1.
  // Stages with no node below them fall back to 0.
  const Row rows[] = {{6, true, 0}, {6, false, 1}, {0, true, 0}, {11, true, 2}, {10, true, 1}, {-3, false, 0}};
  for (const Row& row : rows)
    EXPECT_EQ(upper->GetNodeIndexOfStep(row.stage, row.before), row.index) << row.stage << " " << row.before;
  EXPECT_EQ(upper->GetNodeStep(-1), -1);
  EXPECT_EQ(upper->GetNodeStep(upper->GetNodeNum()), -1);
  TreatmentPlanObject empty(kUpperArch);
  EXPECT_EQ(empty.GetNodeIndexOfStep(4, false), 0);
}

TEST_F(PlanTest, RemoveNodeAndPacesOfAnEdit) {
  BuildPlan(*upper, {{}, {{kTooth, Shift(1.5)}}, {{kTooth, Shift(1.0)}}});
  double pace[2];
  ASSERT_NE(upper->GetNodePace(2, 4, pace), nullptr);
  EXPECT_NEAR(pace[0], 0.25, 1e-12);
  EXPECT_NEAR(pace[1], 0.0, 1e-9);
  // The start node has no node before it to measure a pace from.
  EXPECT_EQ(upper->GetNodePace(0, 4, pace), nullptr);

  Move(kTooth, Shift(0.5));
  upper->BuildEditNode({}, TREATMENT_PACE_BY_VALUE, false);
  // The pending edit is 0.5 past the last node: at 0.25 per stage that is 2 stages, the count
  // passed to GetEditNodePace next.
  EXPECT_EQ(upper->GetReferenceStep(2), 2);
  ASSERT_NE(upper->GetEditNodePace(2, 2, pace), nullptr);
  EXPECT_NEAR(pace[0], 0.25, 1e-12);

  upper->RemoveNode(1);
  EXPECT_EQ(upper->GetNodeNum(), 2);
  ASSERT_TRUE(upper->GenerateStages());
  // Node 2 stands 1.5 + 1.0 = 2.5 from the start. Without node 1 the move is made in one stretch,
  // 2.5 / 0.25 = 10 stages, so the total stays.
  EXPECT_EQ(upper->GetStepNum(), 10);
}

}  // namespace
}  // namespace plan_test
