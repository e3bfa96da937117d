// What the plan block computes over whole plans: the contact depths between
// opposing teeth at every stage, the movement records of the step-design
// panel, and the pontics that follow the shown stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <map>
#include <vector>

#include <vtkActor.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include "anatomy/PonticTeethObject.h"
#include "arch/OcclusalInterferenceObject.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "movement/MoveToothFB.h"
#include "core/SingleToothMoveInfo.h"
#include "plan/PrintModelFB.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/tests/SlabGum.h"
#include "plan/TreatmentPlanObject.h"
#include "tests/support/BlockScene.h"
#include "tests/support/OcclusalContactCase.h"
#include "tests/support/PonticJaws.h"
#include "tests/support/StandardToothFolder.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace {

using namespace molvra::test;

// Moves the frames by the shifts, adds a node, and puts the frames back, so
// that each node is given from the start.
void AddNodeAt(TreatmentPlanObject* plan, MouthObject* mouth, const std::map<ToothID, CVector3d>& shifts) {
  std::map<ToothID, vtkSmartPointer<vtkMatrix4x4>> kept;
  for (const auto& [id, shift] : shifts) {
    CoordinateSystem* frame = mouth->GetToothObject(id)->GetCoordinateSystem();
    kept[id] = vtkSmartPointer<vtkMatrix4x4>::New();
    kept[id]->DeepCopy(frame->GetMatrix());
    vtkNew<vtkMatrix4x4> moved;
    moved->DeepCopy(kept[id]);
    for (int k = 0; k < 3; ++k) moved->SetElement(k, 3, moved->GetElement(k, 3) + shift[k]);
    frame->SetMatrix(moved);
  }
  plan->AddNode();
  for (const auto& [id, matrix] : kept) mouth->GetToothObject(id)->GetCoordinateSystem()->SetMatrix(matrix);
}

void MakePlan(TreatmentPlanObject* plan, MouthObject* mouth, const std::vector<std::map<ToothID, CVector3d>>& nodes) {
  plan->ResetPlan();
  plan->AddNode();
  for (const auto& node : nodes) AddNodeAt(plan, mouth, node);
  ASSERT_TRUE(plan->GenerateStages());
}

// ---- contact depths ----

class PlanDepthsTest : public ::testing::Test {
 protected:
  PlanDepthsTest() : scene("plandepths") {}

  void Build(const OcclusalCaseOptions& options) {
    block = scene.Register(new TreatmentPlanFB);
    BuildOcclusalCase(scene.data, scene.folder, "case_depths", options);
    mouth = scene.data.GetMouthObject();
    block->InitFunctionBlock();
    block->OpenFunctionBlock();
    gap = options.gap;
  }
  TreatmentPlanObject* Plan(ArchType arch) { return block->GetTreatmentPlanObject(arch); }
  // How far the lower tooth has been raised towards the upper jaw at the stage.
  double Lift(ToothID lowerTooth, int stage) {
    return Plan(kLowerArch)->GetToothStageMatrix(lowerTooth, stage)->GetElement(1, 3);
  }

  BlockScene scene;
  TreatmentPlanFB* block = nullptr;
  MouthObject* mouth = nullptr;
  double gap = 0.0;
};

// Upper 8 and lower 25 stand face to face; the lower plan raises 25 1 mm past
// the gap, the upper plan (longer) shifts a far tooth sideways. The pair only
// overlaps once 25 has been raised past the gap,
// and the shorter plan's last placement holds to the end of the longer one.
TEST_F(PlanDepthsTest, OnlyStagesAtWhichOpposingTeethOverlapCarryDepths) {
  OcclusalCaseOptions options;
  options.teeth = {6, 7, 8, 9, 10, 23, 24, 25, 26, 27};
  Build(options);
  MakePlan(Plan(kUpperArch), mouth, {{{6, CVector3d(0, 0, 3.0)}}});
  MakePlan(Plan(kLowerArch), mouth, {{{25, CVector3d(0, gap + 1.0, 0)}}});
  const int last = block->GetTreatmentMaxStepNum();
  ASSERT_GT(last, Plan(kLowerArch)->GetStepNum());

  block->CalcPointsDeepthInfoForTreatment();
  const TreatmentDepthInfo depths = block->GetDepthInfoForSunmit();
  ASSERT_EQ(depths.size(), static_cast<std::size_t>(last + 1));
  int firstWithDepth = -1;
  for (int stage = 0; stage <= last; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    const auto& teeth = depths.at(stage);
    EXPECT_EQ(teeth.size(), 32u);  // every tooth, empty when in no overlapping pair
    // The depths are taken on the decimated crowns, which lie a little
    // inside the full ones: a pole just past the other may still be apart.
    const bool overlapping = Lift(25, stage) > gap + 0.45;
    const bool touching = Lift(25, stage) > gap;
    if (!touching) {
      EXPECT_TRUE(teeth.at(8).empty());
      EXPECT_TRUE(teeth.at(25).empty());
    }
    if (overlapping) {
      EXPECT_FALSE(teeth.at(8).empty());
      EXPECT_FALSE(teeth.at(25).empty());
      if (firstWithDepth < 0) firstWithDepth = stage;
    }
    for (const auto& [id, points] : teeth) {
      if (id != 8 && id != 25) EXPECT_TRUE(points.empty()) << id;
      for (const auto& [point, distance] : points) EXPECT_LE(distance, 0.0) << id << " " << point;
    }
  }
  EXPECT_GT(firstWithDepth, 0);
  // Past the lower plan's end the raised tooth stays raised.
  EXPECT_FALSE(depths.at(last).at(25).empty());
  // The plans hand the same depths to their submission files.
  block->CalcPointsDeepthInfoForTreatment(kBothArch, "", "");
  EXPECT_TRUE(block->GetDepthInfoForSunmit().empty());
}

// A wide upper tooth over three raised lower teeth is in several overlapping
// pairs; each of its points keeps the smallest distance any pair gives it.
TEST_F(PlanDepthsTest, APointInSeveralPairsKeepsItsSmallestDistance) {
  OcclusalCaseOptions options;
  options.teeth = {7, 8, 9, 24, 25, 26};
  options.widthScales = {{8, 2.6}};
  Build(options);
  const CVector3d up(0, gap + 3.5, 0);
  MakePlan(Plan(kLowerArch), mouth, {{{24, up}, {25, up}, {26, up}}});
  MakePlan(Plan(kUpperArch), mouth, {{{9, CVector3d(0, 0, 0.5)}}});
  const int last = block->GetTreatmentMaxStepNum();

  std::vector<IntersectionPoints> pairs;
  block->CalcToothIdsMapForDeepthInfo(last, pairs);
  // Each pair once, whichever tooth found it.
  for (std::size_t i = 0; i < pairs.size(); ++i)
    for (std::size_t j = i + 1; j < pairs.size(); ++j)
      EXPECT_FALSE(std::min(pairs[i].toothA, pairs[i].toothB) == std::min(pairs[j].toothA, pairs[j].toothB) &&
                   std::max(pairs[i].toothA, pairs[i].toothB) == std::max(pairs[j].toothA, pairs[j].toothB));

  // The pairs of 8 measured one by one at the last stage.
  OcclusalInterferenceObject* contacts = mouth->GetOcclusalInterferenceObject();
  std::map<std::int64_t, double> expected;
  int overlappingPairs = 0;
  for (IntersectionPoints pair : pairs) {
    if (pair.toothA != 8 && pair.toothB != 8) continue;
    auto place = [this, last](ToothID id) {
      auto t = vtkSmartPointer<vtkTransform>::New();
      t->SetMatrix(Plan(GetArchTypeOfTooth(id))->GetToothStageMatrix(id, last));
      return t;
    };
    contacts->SubCalcPointsDeepthInfo(pair.toothA, place(pair.toothA), pair.toothB, place(pair.toothB), pair);
    if (pair.pairDepth >= 0) continue;
    ++overlappingPairs;
    for (const auto& [point, distance] : pair.toothA == 8 ? pair.pointDepthsA : pair.pointDepthsB) {
      if (distance > 0) continue;
      auto slot = expected.emplace(point, distance);
      if (!slot.second) slot.first->second = std::min(slot.first->second, distance);
    }
  }
  ASSERT_GE(overlappingPairs, 2);

  block->CalcPointsDeepthInfoForTreatment();
  EXPECT_EQ(block->GetDepthInfoForSunmit().at(last).at(8), expected);
}

// A present tooth without a placement at a stage (here: the lower jaw has no
// plan at all) leaves the stage without pairs and without depths.
TEST_F(PlanDepthsTest, AStageLackingAPlacementGetsNoDepths) {
  OcclusalCaseOptions options;
  options.teeth = {8, 25};
  options.contactDepths = {{8, 0.5}};  // overlapping from the start
  Build(options);
  MakePlan(Plan(kUpperArch), mouth, {{{8, CVector3d(0, 0, 1.0)}}});
  std::vector<IntersectionPoints> pairs;
  block->CalcToothIdsMapForDeepthInfo(1, pairs);
  EXPECT_TRUE(pairs.empty());
  block->CalcPointsDeepthInfoForTreatment();
  EXPECT_TRUE(block->GetDepthInfoForSunmit().empty());

  MakePlan(Plan(kLowerArch), mouth, {{{25, CVector3d(0, 0, 0.5)}}});
  block->CalcToothIdsMapForDeepthInfo(1, pairs);
  ASSERT_EQ(pairs.size(), 1u);
  block->CalcPointsDeepthInfoForTreatment();
  EXPECT_FALSE(block->GetDepthInfoForSunmit().at(0).at(8).empty());
}

// ---- movement records ----

class PlanMoveRecordTest : public ::testing::Test {
 protected:
  PlanMoveRecordTest() : scene("planmoves") {}

  void SetUp() override {
    move = scene.Register(new MoveToothFB);
    block = scene.Register(new TreatmentPlanFB);
    MovementCaseOptions options;
    options.teeth = {6, 7, 8, 9, 10, 23, 24, 25};
    BuildMovementCase(scene.data, scene.folder, "case_moves", options);
    mouth = scene.data.GetMouthObject();
    block->InitFunctionBlock();
    block->OpenFunctionBlock();
  }
  // The shift along one of the tooth's own frame axes.
  CVector3d Along(ToothID id, int axis, double mm) {
    CoordinateSystem* frame = mouth->GetToothObject(id)->GetCoordinateSystem();
    const CVector3d a = axis == 1 ? frame->GetAxis1() : axis == 2 ? frame->GetAxis2() : frame->GetAxis3();
    return a * mm;
  }

  BlockScene scene;
  MoveToothFB* move = nullptr;
  TreatmentPlanFB* block = nullptr;
  MouthObject* mouth = nullptr;
};

TEST_F(PlanMoveRecordTest, TheFinalRecordHoldsEachToothsMovementOverThePlan) {
  TreatmentPlanObject* upper = block->GetTreatmentPlanObject(kUpperArch);
  MakePlan(upper, mouth, {{{7, Along(7, 1, 1.2)}, {8, Along(8, 3, 0.6)}}});
  mouth->GetToothObject(10)->SetIsPullOut(true);
  block->CalcTeethFinalMoveInfoForTreatment(kUpperArch);

  struct Row {
    ToothID tooth;
    double mesial, extrusion;
  };
  for (const Row& row : {Row{7, 1.2, 0}, Row{8, 0, 0.6}, Row{6, 0, 0}}) {
    SingleToothMoveInfo info;
    block->SendFinalMoveInfo(ToothIDToFDI(row.tooth), info);
    EXPECT_EQ(info.toothNumber, ToothIDToFDI(row.tooth));
    EXPECT_NEAR(std::abs(info.values[0]), row.mesial, 1e-6) << row.tooth;
    EXPECT_NEAR(std::abs(info.values[2]), row.extrusion, 1e-6) << row.tooth;
    for (int k : {1, 3, 4, 5}) EXPECT_NEAR(info.values[k], 0.0, 1e-6) << row.tooth << " " << k;
  }
  // A pulled-out tooth and a tooth of the other jaw get no record: the info stays.
  for (ToothID id : {10, 24}) {
    SingleToothMoveInfo info;
    info.toothNumber = 99;
    block->SendFinalMoveInfo(ToothIDToFDI(id), info);
    EXPECT_EQ(info.toothNumber, 99) << id;
  }
}

TEST_F(PlanMoveRecordTest, ThePreNodeRecordIsTheMovementSinceTheNodeBeforeTheShownStage) {
  TreatmentPlanObject* upper = block->GetTreatmentPlanObject(kUpperArch);
  MakePlan(upper, mouth, {{{7, Along(7, 1, 1.0)}}, {{7, Along(7, 1, 1.0) + Along(7, 3, 0.5)}}});
  ASSERT_EQ(upper->GetNodeNum(), 3);
  block->RecoveryStage(kUpperArch, upper->GetStepNum(), false);
  move->CalculateToothMoveInfo(7, false);  // the record of where the tooth stands now

  SingleToothMoveInfo info;
  block->SendPreNodeMoveInfo(ToothIDToFDI(7), info);
  EXPECT_EQ(info.toothNumber, ToothIDToFDI(7));
  EXPECT_NEAR(info.values[0], 0.0, 1e-6);
  EXPECT_NEAR(std::abs(info.values[2]), 0.5, 1e-6);
  SingleToothMoveInfo atNode;
  mouth->GetCurrentMoveInfo(7, atNode);
  EXPECT_NEAR(std::abs(atNode.values[0]), 1.0, 1e-6);
  EXPECT_NEAR(atNode.values[2], 0.0, 1e-6);

  // Without a plan of the tooth's jaw nothing is written.
  SingleToothMoveInfo untouched;
  untouched.toothNumber = 99;
  block->SendPreNodeMoveInfo(ToothIDToFDI(24), untouched);
  EXPECT_EQ(untouched.toothNumber, 99);
}

// While a node is added at an existing node's stage, the edit counts from
// that node: the movement since it is nothing yet, though the node before it
// lies a millimetre back.
TEST_F(PlanMoveRecordTest, AddingANodeAtANodesStageCountsFromThatNode) {
  TreatmentPlanObject* upper = block->GetTreatmentPlanObject(kUpperArch);
  MakePlan(upper, mouth, {{{7, Along(7, 1, 1.0)}}, {{7, Along(7, 1, 1.0) + Along(7, 3, 0.5)}}});
  const int nodeStage = upper->GetNodeStep(1);
  block->RecoveryStage(kUpperArch, nodeStage, false);
  ASSERT_TRUE(block->StartAddNode(kUpperArch, nodeStage));
  block->RecoveryStage(kUpperArch, nodeStage, false);
  ASSERT_EQ(block->GetPreviousNodeIndex(), 1);
  move->CalculateToothMoveInfo(7, false);

  SingleToothMoveInfo info;
  block->SendPreNodeMoveInfo(ToothIDToFDI(7), info);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(info.values[k], 0.0, 1e-6) << k;
  SingleToothMoveInfo atNode;
  mouth->GetCurrentMoveInfo(7, atNode);
  EXPECT_NEAR(std::abs(atNode.values[0]), 1.0, 1e-6);
}

// ---- pontics ----

class PlanPonticTest : public ::testing::Test {
 protected:
  PlanPonticTest() : scene("planpontics") {}

  // The plan block, open, on both jaws without upper tooth 5, whose gap a
  // pontic fills.
  TreatmentPlanFB* OpenOnJawsWithAGap() {
    auto* block = scene.Register(new TreatmentPlanFB);
    PonticJawsOptions options;
    for (ToothID id = 1; id <= 32; ++id)
      if (id != 5) options.teeth.push_back(id);
    options.bite = -10.0;
    BuildPonticJaws(scene.data, scene.folder, options);
    GiveSlabGum(scene.data, kUpperArch, 40.0);
    block->InitFunctionBlock();
    block->OpenFunctionBlock();
    return block;
  }

  StandardToothFolder standardTeeth{StandardToothFolder::Use::kShipped};
  BlockScene scene;
};

TEST_F(PlanPonticTest, TheSwitchShowsPonticsThatFollowTheShownStage) {
  TreatmentPlanFB* block = OpenOnJawsWithAGap();
  MouthObject* mouth = scene.data.GetMouthObject();
  PonticTeethObject* pontics = scene.data.GetPonticTeethObject(kUpperArch);
  ASSERT_EQ(pontics->GetPonticTooth(5), nullptr);

  // The plan closes the gap's distal side by 1 mm.
  TreatmentPlanObject* upper = block->GetTreatmentPlanObject(kUpperArch);
  MakePlan(upper, mouth, {{{4, CVector3d(1.0, 0, 0)}}});

  block->SetIsShowPonticTeeth(true);
  ToothObject* pontic = pontics->GetPonticTooth(5);
  ASSERT_NE(pontic, nullptr);
  EXPECT_TRUE(pontic->GetToothActor()->GetVisibility());
  EXPECT_TRUE(scene.Renderer()->GetActors()->IsItemPresent(pontic->GetToothActor()));
  auto centre = [&] { return pontic->GetCoordinateSystem()->GetWorldPoint(ROTATE_CENTER_ORIGIN); };
  const CVector3d atStart = centre();

  block->RecoveryStage(kUpperArch, upper->GetStepNum(), false);
  ASSERT_EQ(pontics->GetPonticTooth(5), pontic);
  EXPECT_NEAR(centre()[0] - atStart[0], 0.5, 0.05);  // centred in the narrower gap

  block->SetIsShowPonticTeeth(false);
  EXPECT_EQ(pontics->GetPonticTooth(5), nullptr);
  EXPECT_FALSE(pontic->GetToothActor()->GetVisibility());
  block->RecoveryStage(kUpperArch, 0, false);
  EXPECT_EQ(pontics->GetPonticTooth(5), nullptr);
  EXPECT_FALSE(pontic->GetToothActor()->GetVisibility());
}

// Closing the block takes the pontics off the screen with the plan, and the
// next plan shown brings them back.
TEST_F(PlanPonticTest, ThePonticsLeaveWithTheClosedBlockAndComeBackWithTheNextPlan) {
  TreatmentPlanFB* block = OpenOnJawsWithAGap();
  MouthObject* mouth = scene.data.GetMouthObject();
  PonticTeethObject* pontics = scene.data.GetPonticTeethObject(kUpperArch);
  MakePlan(block->GetTreatmentPlanObject(kUpperArch), mouth, {{{4, CVector3d(1.0, 0, 0)}}});
  block->SetIsShowPonticTeeth(true);
  ToothObject* pontic = pontics->GetPonticTooth(5);
  ASSERT_NE(pontic, nullptr);
  ASSERT_TRUE(pontic->GetToothActor()->GetVisibility());

  block->CloseFunctionBlock();
  EXPECT_EQ(pontics->GetPonticTooth(5), nullptr);
  EXPECT_FALSE(pontic->GetToothActor()->GetVisibility());
  EXPECT_TRUE(block->GetIsShowPonticTeeth());

  block->OpenFunctionBlock();
  TreatmentPlanObject* upper = block->GetTreatmentPlanObject(kUpperArch);
  MakePlan(upper, mouth, {{{4, CVector3d(1.0, 0, 0)}}});
  block->RecoveryStage(kUpperArch, upper->GetStepNum(), false);
  ToothObject* back = pontics->GetPonticTooth(5);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->GetToothActor()->GetVisibility());
}

// The print export puts a visible pontic into the gap; while the pontic's
// jaw is hidden the gap stays empty.
TEST_F(PlanPonticTest, AnExportedStageTakesAVisiblePonticIntoTheGap) {
  TreatmentPlanFB* block = OpenOnJawsWithAGap();
  auto* print = scene.Register(new PrintModelFB);
  MouthObject* mouth = scene.data.GetMouthObject();
  print->InitFunctionBlock();
  print->OpenFunctionBlock();
  MakePlan(block->GetTreatmentPlanObject(kUpperArch), mouth, {{{4, CVector3d(0.5, 0, 0)}}});
  const std::string dir = molvra::test::MakeTempDir("pontic_print");
  auto triangles = [&dir]() {
    std::uint32_t n = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), {});
      if (bytes.size() >= 84) std::memcpy(&n, bytes.data() + 80, 4);
    }
    return n;
  };
  std::uint32_t teeth = 0;
  for (ToothID id = 1; id <= 16; ++id)
    if (ToothObject* tooth = mouth->GetToothObject(id)) {
      tooth->PreparePrintModelData();
      vtkSmartPointer<vtkPolyData> mesh = tooth->GetPrintModelPolyData();
      if (!mesh || mesh->GetNumberOfCells() < tooth->GetCrownPolyData()->GetNumberOfCells())
        mesh = tooth->GetToothPolyData();
      teeth += static_cast<std::uint32_t>(mesh->GetNumberOfCells());
    }
  // and the gum, written with every model
  teeth += static_cast<std::uint32_t>(
      scene.data.GetGingivaObject(kUpperArch)->GetGingivaPolyData(false)->GetNumberOfCells());
  print->SetUpperPrintStep(1, 1);

  scene.data.SetVisbleArch(kBothArch);
  ASSERT_TRUE(print->ExportPrintModel(dir));
  ToothObject* pontic = scene.data.GetPonticTeethObject(kUpperArch)->GetPonticTooth(5);
  EXPECT_EQ(pontic, nullptr);  // the export switches the pontics off again
  const std::uint32_t withPontic = triangles();
  EXPECT_GT(withPontic, teeth);

  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  scene.data.SetVisbleArch(kLowerArch);
  ASSERT_TRUE(print->ExportPrintModel(dir));
  EXPECT_EQ(triangles(), teeth);
  std::filesystem::remove_all(dir);
}

}  // namespace
