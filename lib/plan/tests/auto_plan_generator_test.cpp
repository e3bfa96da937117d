// The fixed sequences of automatic plans: which teeth reach which entry of
// their own interpolated path at which node.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>

#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "plan/AutoTreatmentPlanGenerator.h"
#include "plan/TreatmentPlanObject.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"

namespace {

using Elements = std::array<double, 16>;

Elements Of(vtkMatrix4x4* m) {
  Elements e;
  for (int i = 0; i < 16; ++i) e[i] = m->GetElement(i / 4, i % 4);
  return e;
}

// Ids 1, 16, 17 and 32 are left out, which makes 14 teeth in each jaw.
std::vector<ToothID> AllTeeth() {
  std::vector<ToothID> teeth;
  for (ToothID id = 2; id <= 15; ++id) teeth.push_back(id);
  for (ToothID id = 18; id <= 31; ++id) teeth.push_back(id);
  return teeth;
}

// Builds a case, shifts teeth to their targets and runs the generator on them. A tooth's current
// frame is its target, and its path starts at the scanned place, so the shifts have to come before
// Run.
class AutoPlanTest : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
  }

  // The case with these teeth, each at its scanned place.
  void Build(const std::vector<ToothID>& teeth) {
    root = molvra::test::MakeTempDir("autoplan") + "/";
    molvra::test::SyntheticCaseOptions options;
    options.teeth = teeth;
    options.jawTriangles = 500;
    options.toothResolution = 2;
    molvra::test::BuildSyntheticCase(data, root, "case_auto", options);
    mouth = data.GetMouthObject();
    for (ToothID id : teeth) Frame(id)->ResetTransform();
  }
  CoordinateSystem* Frame(ToothID id) { return mouth->GetToothObject(id)->GetCoordinateSystem(); }
  // Moves the tooth `mm` along x: ceil(mm / 0.25) stages.
  void Shift(ToothID id, double mm) {
    // Shifts add to the current placement: 2.3 followed by -1.6 leaves a tooth 0.7 mm from its
    // start.
    vtkNew<vtkMatrix4x4> m;
    m->DeepCopy(Frame(id)->GetMatrix());
    m->SetElement(0, 3, m->GetElement(0, 3) + mm);
    Frame(id)->SetMatrix(m);
  }
  void ShiftAll(ArchType arch, double mm) {
    for (ToothID id : GetToothIDsOfArch(arch))
      if (mouth->GetToothObject(id)) Shift(id, mm);
  }
  std::vector<NodeStru> Run(ArchType arch, AutoTreatmentPlanType type) {
    // Each run gets a new generator, which is kept because Entry reads the tooth paths from it;
    // Entry therefore belongs to the latest Run.
    generator = std::make_unique<AutoTreatmentPlanGenerator>(mouth);
    generator->SetCaseData(&data, mouth);
    generator->Reset();
    generator->Generate(arch, mouth, type);
    return generator->GetNodes();
  }
  Elements At(const NodeStru& node, ToothID id) { return Of(node.teeth.at(id).transform->GetMatrix()); }
  Elements Entry(ToothID id, std::size_t k) { return Of(generator->GetToothStages(id).at(k)->GetMatrix()); }

  std::string root;
  MolvraData data;
  MouthObject* mouth = nullptr;
  std::unique_ptr<AutoTreatmentPlanGenerator> generator;
};

TEST_F(AutoPlanTest, EachSequenceHasItsNumberOfNodesEndingAtTheTarget) {
  Build(AllTeeth());
  ShiftAll(kUpperArch, 2.3);  // 10 stages each
  const std::map<AutoTreatmentPlanType, std::size_t> counts = {
      {VTypeDistalization, 7}, {NonVTypeDistalization, 8}, {LeapfrogExtraction, 8}, {MTypeExtraction, 7}};
  for (const auto& [type, count] : counts) {
    SCOPED_TRACE(type);
    const std::vector<NodeStru> nodes = Run(kUpperArch, type);
    ASSERT_EQ(nodes.size(), count);
    // The matrices are compared element by element without a tolerance, so the last node has to
    // reproduce the target exactly, not just come close.
    for (ToothID id : GetToothIDsOfArch(kUpperArch))
      if (mouth->GetToothObject(id)) EXPECT_EQ(At(nodes.back(), id), Of(Frame(id)->GetMatrix())) << id;
  }
  // A type outside the four: start and target.
  EXPECT_EQ(Run(kUpperArch, static_cast<AutoTreatmentPlanType>(7)).size(), 2u);
}

TEST_F(AutoPlanTest, VTypeMovesTheSecondMolarsHalfWayFirstAndTheIncisorsOnlyAtTheEnd) {
  Build(AllTeeth());
  ShiftAll(kUpperArch, 2.3);
  const std::vector<NodeStru> nodes = Run(kUpperArch, VTypeDistalization);
  ASSERT_EQ(nodes.size(), 7u);
  for (ToothID id = 2; id <= 15; ++id) {
    SCOPED_TRACE(id);
    if (id == 2 || id == 15) {
      // Ten stages make n / 2 = 5, so the second molars stand at the sixth entry of their path
      // while the other teeth have not left the start.
      const std::size_t n = generator->GetToothStages(id).size();
      ASSERT_EQ(n, 10u);
      EXPECT_EQ(At(nodes[1], id), Entry(id, n / 2));
    } else {
      EXPECT_EQ(At(nodes[1], id), At(nodes[0], id));
    }
  }
  // The first and last nodes are left out, so nodes 1 to 5 of the seven have to show the incisors
  // at their start.
  for (ToothID id : {7, 8, 9, 10})
    for (std::size_t k = 1; k + 1 < nodes.size(); ++k) EXPECT_EQ(At(nodes[k], id), At(nodes[0], id)) << id << " " << k;
}

TEST_F(AutoPlanTest, NonVTypeDoublesShortUpperIncisorPathsOnly) {
  Build(AllTeeth());
  ShiftAll(kUpperArch, 2.3);
  Shift(8, -1.6);  // 0.7 mm: 3 stages
  const std::vector<NodeStru> nodes = Run(kUpperArch, NonVTypeDistalization);
  ASSERT_EQ(nodes.size(), 8u);
  ASSERT_EQ(generator->GetToothStages(8).size(), 6u);
  // The entry index is an integer division of path length times node number by 7: 36 / 7 gives 5,
  // the last of the six entries, and 6 / 7 gives 0.
  EXPECT_EQ(At(nodes[6], 8), Entry(8, 5));              // 6 * 6 / 7
  EXPECT_EQ(At(nodes[1], 8), Entry(8, 0));              // 6 * 1 / 7
  EXPECT_EQ(generator->GetToothStages(7).size(), 10u);  // above 7: kept

  // The lower teeth are still at their scanned places, so 0.7 mm gives ceil(2.8) = 3 stages. The
  // upper incisor with the same distance was doubled to 6; these have to stay at 3.
  for (ToothID id : {23, 24, 25, 26}) Shift(id, 0.7);
  Run(kLowerArch, NonVTypeDistalization);
  for (ToothID id : {23, 24, 25, 26}) EXPECT_EQ(generator->GetToothStages(id).size(), 3u) << id;
}

TEST_F(AutoPlanTest, WithoutSecondMolarsTheFirstNodeRepeatsTheStartAndIsDropped) {
  std::vector<ToothID> teeth;
  for (ToothID id = 3; id <= 14; ++id) teeth.push_back(id);
  Build(teeth);
  ShiftAll(kUpperArch, 2.3);
  const std::vector<NodeStru> nodes = Run(kUpperArch, VTypeDistalization);
  // The generator still returns all seven nodes. Its first step moves just teeth 2 and 15, which
  // this case lacks, so node 1 equals node 0 and it is SetNodes that leaves six.
  ASSERT_EQ(nodes.size(), 7u);
  TreatmentPlanObject plan(kUpperArch);
  plan.SetData(&data, mouth);
  plan.ResetPlan();
  plan.SetNodes(nodes);
  EXPECT_EQ(plan.GetNodeNum(), 6);
}

TEST_F(AutoPlanTest, ASingleStagePathReachesItsTargetAtTheFirstNodeThatMovesIt) {
  Build(AllTeeth());
  ShiftAll(kUpperArch, 2.3);
  // 2.3 - 2.1 = 0.2 mm, and ceil(0.8) is 1. Half of a one-entry path is index 1 / 2 = 0, which is
  // already the target, so the tooth arrives at node 2 in one go.
  Shift(3, -2.1);  // 0.2 mm: one stage
  const std::vector<NodeStru> nodes = Run(kUpperArch, VTypeDistalization);
  ASSERT_EQ(generator->GetToothStages(3).size(), 1u);
  EXPECT_EQ(At(nodes[1], 3), At(nodes[0], 3));
  EXPECT_EQ(At(nodes[2], 3), Of(Frame(3)->GetMatrix()));  // first molars "half" of 1
}

TEST_F(AutoPlanTest, LeapfrogTakesTheCanineThroughFourTenthsSevenTenthsAndTheEnd) {
  Build(AllTeeth());
  ShiftAll(kUpperArch, 2.3);
  Shift(6, -1.1);  // 1.2 mm: 5 stages
  const std::vector<NodeStru> nodes = Run(kUpperArch, LeapfrogExtraction);
  ASSERT_EQ(generator->GetToothStages(6).size(), 5u);
  // With five entries, four tenths give index 2, seven tenths give 3.5, cut to 3, and the end is
  // index 4. The canine is checked at nodes 1, 3 and 5.
  EXPECT_EQ(At(nodes[1], 6), Entry(6, 2));
  EXPECT_EQ(At(nodes[3], 6), Entry(6, 3));
  EXPECT_EQ(At(nodes[5], 6), Entry(6, 4));
}

TEST_F(AutoPlanTest, ExtractedFirstPremolarsChangeOnlyInTheFinalNode) {
  Build(AllTeeth());
  ShiftAll(kUpperArch, 2.3);
  // The flag is set after the shift and before the run, so these teeth have a target 2.3 mm away
  // and still must get no path of their own.
  for (ToothID id : {5, 12}) mouth->GetToothObject(id)->SetIsPullOut(true);
  const std::vector<NodeStru> nodes = Run(kUpperArch, MTypeExtraction);
  ASSERT_EQ(nodes.size(), 7u);
  for (ToothID id : {5, 12}) {
    EXPECT_TRUE(generator->GetToothStages(id).empty());
    for (std::size_t k = 1; k + 1 < nodes.size(); ++k) {
      EXPECT_EQ(At(nodes[k], id), At(nodes[0], id));
      // Both the place and the extraction flag are held to node 0's values up to the last node but
      // one; the last node alone has to carry the flag as set.
      EXPECT_EQ(nodes[k].teeth.at(id).isPullOut, nodes[0].teeth.at(id).isPullOut);
    }
    EXPECT_EQ(nodes.back().teeth.at(id).isPullOut, 1);
  }
}

}  // namespace
