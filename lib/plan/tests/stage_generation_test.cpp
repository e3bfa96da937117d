// Stage counts and the stages generated between key stages, on the synthetic jaw.
#include <cmath>
#include <random>

#include "plan/tests/PlanFixture.h"

namespace plan_test {
namespace {

// Checks how many stages lie between two nodes and where the teeth stand at them. A tooth's count
// is the larger of its turn and its shift, each divided by its pace and rounded up; the default
// paces are 3 degrees and 0.25 mm. The largest count among the teeth sets the length of the
// interval, and the other teeth are spread over it. Nodes are recorded from the moved frames or
// edited between GetNodes and SetNodes, then GenerateStages fills the matrices that
// GetToothStageMatrix returns. Stage numbers run on across intervals, with node k at
// GetNodeStep(k).
constexpr ToothID kTooth = 6;
constexpr ToothID kOtherTooth = 11;

ToothMotion Shift(double x) { return {0, {0, 0, 1}, {x, 0, 0}}; }

// One movement away from the start placement and the stage count it must give; pulledOutLater
// marks the tooth as extracted in the second node.
struct CountRow {
  const char* name;
  ToothMotion motion;
  bool pulledOutLater;
  int stages;
};

TEST_F(PlanTest, StagesOneToothNeedsFollowThePacesAndTheShorterTurn) {
  // Worked counts: 0.7 / 0.25 = 2.8 gives 3, 0.75 / 0.25 = 3 stays 3, and 0.76 / 0.25 = 3.04 gives
  // 4. A turn of 350 degrees is 10 the other way, and 10 / 3 = 3.33 gives 4. For 0.3 mm with 10
  // degrees the shift needs 2 and the turn 4, so 4 wins.
  const CountRow rows[] = {
      {"0.7 mm", {0, {0, 0, 1}, {0.7, 0, 0}}, false, 3},
      {"0.75 mm", {0, {0, 0, 1}, {0, 0.75, 0}}, false, 3},
      {"0.76 mm", {0, {0, 0, 1}, {0, 0, 0.76}}, false, 4},
      {"350 degrees", {350, {0.3, 0.2, 1}, {}}, false, 4},
      {"0.3 mm with 10 degrees", {10, {1, 0, 0}, {0.3, 0, 0}}, false, 4},
      {"every element within 0.001", {0, {0, 0, 1}, {0.001, -0.001, 0.0005}}, false, 0},
      {"one element 0.0011 off", {0, {0, 0, 1}, {0.0011, 0, 0}}, false, 1},
      {"pulled out in the later node", {0, {0, 0, 1}, {2.0, 0, 0}}, true, 0},
  };
  for (const CountRow& row : rows) {
    SCOPED_TRACE(row.name);
    NodeStru a, b;
    a.teeth[kTooth].toothId = kTooth;
    // The empty motion gives the start placement, so the two nodes differ by row.motion alone.
    a.teeth[kTooth].transform = Moved(kTooth, {});
    b.teeth[kTooth].toothId = kTooth;
    b.teeth[kTooth].transform = Moved(kTooth, row.motion);
    b.teeth[kTooth].isPullOut = row.pulledOutLater ? 1 : 0;
    EXPECT_EQ(upper->GetToothTwoNodesStepNum(a, b, kTooth), row.stages);
    // GetTwoTransStepNum receives two transforms and no extraction flag, so the 0 of this row, in
    // spite of a 2.0 mm shift, can only come from comparing the nodes.
    if (row.pulledOutLater) continue;
    EXPECT_EQ(upper->GetTwoTransStepNum(a.teeth[kTooth].transform, b.teeth[kTooth].transform, 3.0, 0.25, kTooth),
              row.stages);
    // Paces of 0 or below have no count of their own: the default ones stand in.
    EXPECT_EQ(upper->GetTwoTransStepNum(a.teeth[kTooth].transform, b.teeth[kTooth].transform, 0.0, -1.0, kTooth),
              row.stages);
  }
}

// A per-stage turn or shift of 1e-5 or less is left out of the stages between
// the nodes; the node itself is still reached.
TEST_F(PlanTest, TinyStepsOfATurnOrAShiftAreLeftOutBetweenTheNodes) {
  struct Row {
    const char* name;
    ToothMotion motion;
    bool turnLeftOut;
  };
  // kTooth needs 1.0 / 0.25 = 4 stages and sets the interval. Over it 3e-5 degrees is 7.5e-6 a
  // stage and 2e-5 mm is 5e-6, both under the limit, while the other part of each row stays far
  // above it: 0.125 mm or 0.5 degrees a stage.
  const Row rows[] = {
      {"a turn of 3e-5 degrees over 4 stages", {3e-5, {0, 0, 1}, {0.5, 0, 0}}, true},
      {"a shift of 2e-5 mm over 4 stages", {2.0, {0, 0, 1}, {2e-5, 0, 0}}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    upper->ResetPlan();
    // Movements add to the placement a frame already has, so the frames are cleared before the
    // next plan is built; otherwise the second row would begin where the first ended.
    for (ToothID id : UpperTeeth()) Frame(id)->SetMatrix(nullptr);
    const CVector3d p = Placed(FrameMatrix(kOtherTooth), Centre(kOtherTooth));
    BuildPlan(*upper, {{}, {{kTooth, Shift(1.0)}, {kOtherTooth, row.motion}}});
    ASSERT_EQ(upper->GetStepNum(), 4);
    vtkMatrix4x4* start = upper->GetToothStageMatrix(kOtherTooth, 0);
    for (int stage = 1; stage < 4; ++stage) {
      vtkMatrix4x4* m = upper->GetToothStageMatrix(kOtherTooth, stage);
      if (row.turnLeftOut) {
        EXPECT_EQ(TurnBetween(start, m), 0.0) << stage;
      } else {
        EXPECT_NEAR((Placed(m, Centre(kOtherTooth)) - p).Length(), 0.0, 1e-12) << stage;
        EXPECT_NEAR(TurnBetween(start, m), 0.5 * stage, 1e-9) << stage;
      }
    }
    // The stage at the node takes the full placement, so the tiny part left out on the way is
    // present again at stage 4.
    EXPECT_EQ(Elements(upper->GetToothStageMatrix(kOtherTooth, 4)), Elements(FrameMatrix(kOtherTooth)));
  }
}

TEST_F(PlanTest, TheSlowestToothSetsTheIntervalAndTheOthersMoveEvenlyOverIt) {
  const CVector3d slowShift(1.6, 0, 0), fastShift(0, 0.4, 0);  // 7 and 2 stages at 0.25
  const CVector3d fastStart = Placed(FrameMatrix(kOtherTooth), Centre(kOtherTooth));
  BuildPlan(*upper, {{}, {{kTooth, {0, {0, 0, 1}, slowShift}}, {kOtherTooth, {0, {0, 0, 1}, fastShift}}}});
  ASSERT_EQ(upper->GetStepNum(), 7);
  EXPECT_EQ(upper->GetNodeStep(1), 7);
  EXPECT_EQ(upper->GetMinimumStepNum(kTooth), 7);
  // This is what the tooth needs by itself, 0.4 / 0.25 = 1.6 and so 2, not the length of the
  // interval. Spread over 7 stages it moves about 0.057 mm at each, rather than arriving at stage
  // 2 and waiting.
  EXPECT_EQ(upper->GetMinimumStepNum(kOtherTooth), 2);
  for (int stage = 0; stage <= 7; ++stage) {
    const CVector3d c = Placed(upper->GetToothStageMatrix(kOtherTooth, stage), Centre(kOtherTooth));
    EXPECT_NEAR((c - (fastStart + fastShift * (stage / 7.0))).Length(), 0.0, 1e-9) << "stage " << stage;
  }
}

// Random plans of 2 to 5 nodes: every tooth of every interval must reach the
// node exactly, its centre must move on the straight line in equal steps and
// it must turn by the same angle at every stage, the shorter way.
TEST_F(PlanTest, RandomPlansMeetTheStageQualityBar) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    upper->ResetPlan();
    for (ToothID id : UpperTeeth()) Frame(id)->SetMatrix(nullptr);
    // The seed fixes the numbers of mt19937, but the standard leaves the method of
    // uniform_real_distribution to the library, so the plans can differ between standard
    // libraries. The checks therefore use the recorded placements, not fixed values.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), angle(0.5, 25.0), length(0.05, 1.5);
    const int nodeCount = 2 + static_cast<int>(random() % 4);
    std::vector<std::map<ToothID, ToothMotion>> nodes(1);
    for (int k = 1; k < nodeCount; ++k) {
      std::map<ToothID, ToothMotion> motions;
      for (ToothID id : UpperTeeth()) {
        const unsigned kind = random() % 4;  // 0 still, 1 shift, 2 turn, 3 both
        ToothMotion m;
        // Bit 0 of kind adds a shift and bit 1 a turn; with neither, the tooth stays where the
        // node before left it.
        if (kind & 1) m.shift = CVector3d(unit(random), unit(random), unit(random)).UnitVector() * length(random);
        if (kind & 2) {
          m.degrees = angle(random) * (random() % 2 ? 1 : -1);
          m.axis = CVector3d(unit(random), unit(random), unit(random)).UnitVector();
        }
        // Replaced after the draws for this tooth, so the numbers that the following teeth get do
        // not change.
        if (k == 1 && id == kTooth) m = {350, {0, 0, 1}, {}};  // must turn 10 degrees the other way
        motions[id] = m;
      }
      nodes.push_back(motions);
    }
    std::vector<std::map<ToothID, std::array<double, 16>>> nodePlacements;
    for (const auto& motions : nodes) {
      for (const auto& [id, motion] : motions) Move(id, motion);
      std::map<ToothID, std::array<double, 16>> placements;
      // Read from the frames just before AddNode records the same state, which gives an expected
      // value that does not pass through the plan.
      for (ToothID id : UpperTeeth()) placements[id] = Elements(FrameMatrix(id));
      nodePlacements.push_back(placements);
      upper->AddNode();
    }
    ASSERT_EQ(upper->GetNodeNum(), nodeCount);
    ASSERT_TRUE(upper->GenerateStages());

    for (int k = 0; k + 1 < nodeCount; ++k) {
      const int from = upper->GetNodeStep(k), to = upper->GetNodeStep(k + 1), n = to - from;
      // The step from stage from to from + 1 is measured below, which needs at least one stage in
      // the interval.
      ASSERT_GT(n, 0);
      for (ToothID id : UpperTeeth()) {
        SCOPED_TRACE("interval " + std::to_string(k) + " tooth " + std::to_string(id));
        const std::array<double, 16> end = Elements(upper->GetToothStageMatrix(id, to));
        for (int e = 0; e < 16; ++e) ASSERT_NEAR(end[e], nodePlacements[k + 1][id][e], 1e-9) << "element " << e;
        const CVector3d p = Placed(upper->GetToothStageMatrix(id, from), Centre(id));
        const CVector3d q = Placed(upper->GetToothStageMatrix(id, to), Centre(id));
        const double total = TurnBetween(upper->GetToothStageMatrix(id, from), upper->GetToothStageMatrix(id, to));
        const double each = TurnBetween(upper->GetToothStageMatrix(id, from), upper->GetToothStageMatrix(id, from + 1));
        // The equal steps must add up to the direct turn. Going the long way, 350 degrees over 4
        // stages would be 87.5 a stage and add up to 350, not 10. The tolerance grows with n
        // because the error of one step is multiplied by n.
        EXPECT_NEAR(each * n, total, 1e-9 * n);
        for (int i = 1; i <= n; ++i) {
          const CVector3d c = Placed(upper->GetToothStageMatrix(id, from + i), Centre(id));
          ASSERT_NEAR((c - (p + (q - p) * (double(i) / n))).Length(), 0.0, 1e-9) << "stage " << from + i;
          ASSERT_NEAR(
              TurnBetween(upper->GetToothStageMatrix(id, from + i - 1), upper->GetToothStageMatrix(id, from + i)), each,
              1e-9)
              << "stage " << from + i;
        }
        if (k == 0 && id == kTooth) EXPECT_NEAR(total, 10.0, 1e-9);  // a 350 degree turn goes 10 degrees
      }
    }
  }
}

TEST_F(PlanTest, ANonLocalPlanKeepsItsNodeStepsAndOnlyNodeZeroGoesToStageZero) {
  // Each 0.5 mm is added to the node before and needs 0.5 / 0.25 = 2 stages, so the nodes start
  // out at 0, 2 and 4.
  BuildPlan(*upper, {{}, {{kTooth, {0, {0, 0, 1}, {0.5, 0, 0}}}}, {{kTooth, {0, {0, 0, 1}, {0.5, 0, 0}}}}});
  std::vector<NodeStru> nodes;
  upper->GetNodes(nodes);
  nodes[0].step = 3;
  upper->SetNodes(nodes);  // keeps the first node's step, counts the others: 3, 2, 4
  // Slower paces on node 1 would give its interval 5 stages if it were counted again.
  upper->UpdateNode(1, {}, true, TREATMENT_PACE_BY_REFERENCE_STEP, 0.1, 3.0);
  // A plan that is not local is generated from the steps its nodes hold: node 1 stays at 2 in
  // spite of its new pace, and stages 0 to 4 make 5 placements.
  upper->SetIsLocal(false);
  ASSERT_TRUE(upper->GenerateStages());
  EXPECT_EQ(upper->GetNodeStep(0), 0);
  EXPECT_EQ(upper->GetNodeStep(1), 2);
  EXPECT_EQ(upper->GetNodeStep(2), 4);
  EXPECT_EQ(upper->GetStepNum(), 4);
  EXPECT_EQ(upper->GetToothStepTransforms(kTooth).size(), 5u);

  // Local again, the intervals are counted anew: 0.5 / 0.1 = 5 stages for the first and 0.5 / 0.25
  // = 2 for the second, so the nodes lie at 5 and 7.
  upper->SetIsLocal(true);
  ASSERT_TRUE(upper->GenerateStages());
  EXPECT_EQ(upper->GetNodeStep(1), 5);
  EXPECT_EQ(upper->GetNodeStep(2), 7);
}

TEST_F(PlanTest, StageRangesAreSetOnceAndResetToTheWholePlan) {
  // The start placement already counts as node 0 here: 1.0 mm gives 4 stages and the later 0.5 mm
  // gives 2 more, 6 in all.
  Move(kTooth, Shift(1.0));
  upper->AddNode();
  Tooth(kOtherTooth)->SetIsPullOut(true);
  Move(kTooth, Shift(0.5));
  upper->AddNode();
  ASSERT_TRUE(upper->GenerateStages());
  // The reference stays bound to the plan's own entry, so the check after ResetSingleToothState
  // reads the range it wrote.
  const ToothStageInfo& info = upper->GetToothStageInfos().at(kTooth);
  EXPECT_EQ(info.stageRangeBegin, 0);
  EXPECT_EQ(info.stageRangeEnd, 4);  // the stage count when the range was first set
  upper->ResetSingleToothState(kTooth);
  EXPECT_EQ(info.stageRangeEnd, 6);
  upper->ResetSingleToothState(kOtherTooth);  // pulled out by the end: kept
  EXPECT_EQ(upper->GetToothStageInfos().at(kOtherTooth).stageRangeEnd, 4);
}

TEST_F(PlanTest, GenerateStagesRefusesANodeOtherThanTheLastThatLacksATooth) {
  BuildPlan(*upper, {{}, {{kTooth, {0, {0, 0, 1}, {0.5, 0, 0}}}}, {{kTooth, {0, {0, 0, 1}, {0.5, 0, 0}}}}});
  std::vector<NodeStru> nodes;
  upper->GetNodes(nodes);
  NodeStru withoutTooth;
  // The tooth is erased from a copy, so nodes[1] stays complete for the second half of the test.
  withoutTooth.DeepCopy(nodes[1]);
  withoutTooth.teeth.erase(kOtherTooth);

  // The tooth is in nodes 0 and 2 but not in node 1, where one interval ends and the next begins,
  // so neither interval has both of its placements.
  upper->SetNodes({nodes[0], withoutTooth, nodes[2]});
  EXPECT_FALSE(upper->GenerateStages());

  // The last node may lack one: the tooth stays where the node before left it.
  NodeStru lastWithoutTooth;
  lastWithoutTooth.DeepCopy(nodes[2]);
  lastWithoutTooth.teeth.erase(kOtherTooth);
  upper->SetNodes({nodes[0], nodes[1], lastWithoutTooth});
  ASSERT_TRUE(upper->GenerateStages());
  // An exact comparison: from node 1 to the last stage the tooth must not move at all.
  EXPECT_EQ(Elements(upper->GetToothStageMatrix(kOtherTooth, upper->GetStepNum())),
            Elements(upper->GetToothStageMatrix(kOtherTooth, upper->GetNodeStep(1))));
}

}  // namespace
}  // namespace plan_test
