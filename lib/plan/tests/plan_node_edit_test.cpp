// Key-stage editing through the plan block: the teeth moved during an add or
// edit, their paces, the confirmation into the plan and its file, node
// removal and the whole plans made from the current placements.
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include "attachment/SetIprFB.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/Subject.h"
#include "core/ToothObject.h"
#include "movement/MoveToothFB.h"
#include "core/SingleToothMoveInfo.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanObject.h"
#include "tests/support/BlockScene.h"
#include "tests/support/SyntheticCase.h"

namespace {

namespace fs = std::filesystem;

// Drives key-stage editing on a synthetic case and checks the plan in memory, the bytes of its
// file and the messages sent. The fixture opens the plan block on unmoved teeth, and MakePlan
// gives most edit tests the same start, nodes at 0, 8 and 16. An edit then runs in a fixed order:
// show a stage, start the add or edit, shift a tooth and report it with OnTeethMove, confirm.
// Shifting alone tells the block nothing. Results are often read back through a second plan
// object, so that the file is tested and not just the memory.
constexpr ToothID kTooth = 8;
constexpr ToothID kOtherTooth = 6;

// Messages 14 (with the reference step) and 20, in order.
class EditLog : public Observer {
 public:
  void Update(const SubjectContent& content, void* payload) override {
    // The payload is read as the step info only for this message and only when there is one; other
    // messages are not logged.
    if (content == SC_REFERENCE_STEP && payload)
      messages.push_back({14, static_cast<TreatementRerferenceStepInfo*>(payload)->step});
    if (content == SC_TREATMENT_PLAN_CHANGED) messages.push_back({20, 0});
  }
  std::vector<std::pair<int, int>> messages;
};

// Copies the matrix row by row: i = 7 is row 1, column 3. Comparing two such arrays is exact, with
// no tolerance.
std::array<double, 16> Elements(vtkMatrix4x4* m) {
  std::array<double, 16> e;
  for (int i = 0; i < 16; ++i) e[i] = m->GetElement(i / 4, i % 4);
  return e;
}

class NodeEditTest : public ::testing::Test {
 protected:
  NodeEditTest() : scene("nodeedit") {}

  // The blocks are registered before the case is built, and the teeth are reset before the plan
  // block opens. The plan pointer is fetched once and used for the whole test, also after another
  // plan has replaced the first.
  void SetUp() override {
    scene.Register(new SetIprFB);
    block = scene.Register(new TreatmentPlanFB);
    molvra::test::SyntheticCaseOptions options;
    options.jawTriangles = 500;
    options.toothResolution = 2;
    molvra::test::BuildSyntheticCase(scene.data, scene.folder, "case_nodes", options);
    mouth = scene.data.GetMouthObject();
    // Every tooth at its scanned place: the plans start from there.
    for (ToothID id : GetToothIDsOfArch(kBothArch))
      if (ToothObject* tooth = mouth->GetToothObject(id)) tooth->GetCoordinateSystem()->ResetTransform();
    block->InitFunctionBlock();
    block->OpenFunctionBlock();
    block->AddObserver(&log);
    plan = block->GetTreatmentPlanObject(kUpperArch);
    folder = plan->GetTreatmentFolder();
  }
  // Members are destroyed in reverse order of declaration, so the log goes before the scene. It is
  // taken off the block while both still exist.
  void TearDown() override { block->RemoveObserver(&log); }

  CoordinateSystem* Frame(ToothID id) { return mouth->GetToothObject(id)->GetCoordinateSystem(); }
  // Shifts the tooth from where it stands, as a drag would.
  void Shift(ToothID id, double x, double y = 0.0) {
    vtkNew<vtkMatrix4x4> m;
    // Works on a copy and hands it over with SetMatrix. Shifts add up: two of 0.5 leave the tooth
    // 1.0 mm away.
    m->DeepCopy(Frame(id)->GetMatrix());
    m->SetElement(0, 3, m->GetElement(0, 3) + x);
    m->SetElement(1, 3, m->GetElement(1, 3) + y);
    Frame(id)->SetMatrix(m);
  }
  // A saved upper plan "方案1" of 16 stages (tooth 8 moved 3.9 mm) with a node
  // added at stage 8: nodes at 0, 8 and 16.
  void MakePlan() {
    block->SetTreatmentPlaneName("方案1");
    Shift(kTooth, 3.9);
    ASSERT_EQ(block->CreateFinalStateTp(kUpperArch), "方案1");
    // 3.9 mm at 0.25 mm a stage is 15.6, rounded up to 16.
    ASSERT_EQ(plan->GetStepNum(), 16);
    block->RecoveryStage(kUpperArch, 8, false);
    ASSERT_TRUE(block->StartAddNode(kUpperArch, 8));
    // No tooth was moved, so the new node lands on the shown stage, 8.
    ASSERT_EQ(block->OnConfirmButtonDown(kUpperArch, false, 0.25, 3.0), 8);
    ASSERT_EQ(Steps(), (std::vector<int>{0, 8, 16}));
    // Tests that count messages start from an empty log, without those sent while the plan was
    // made.
    log.messages.clear();
  }
  std::vector<int> Steps() {
    std::vector<int> steps;
    for (int k = 0; k < plan->GetNodeNum(); ++k) steps.push_back(plan->GetNodeStep(k));
    return steps;
  }
  // Built from the name the upper jaw has at the time of the call, so it changes when another plan
  // takes over. Tests that need the older file keep the path first.
  std::string PlanFile() { return folder + block->GetTreatmentName(kUpperArch) + "_upper.rtp"; }
  // A file that cannot be opened gives an empty string.
  std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  molvra::test::BlockScene scene;
  TreatmentPlanFB* block = nullptr;
  MouthObject* mouth = nullptr;
  TreatmentPlanObject* plan = nullptr;
  std::string folder;
  EditLog log;
};

TEST_F(NodeEditTest, TheStepCountCountsFromTheNodeBeforeTheShownStage) {
  MakePlan();
  block->RecoveryStage(kUpperArch, 10, false);
  ASSERT_TRUE(block->StartAddNode(kUpperArch, 10));
  // Stage 10 lies between the nodes at 8 and 16, so the previous one is node 1.
  EXPECT_EQ(block->GetPreviousNodeIndex(), 1);
  block->SetTotalNum(3, 0);
  // The count goes in relative to that node and comes out as a stage of the plan: 8 + 3 = 11.
  EXPECT_EQ(block->GetTotalNum(), 11);
}

struct StepCountRow {
  int stepCount;  // counted from the node at 8
  // The stage that the confirmation returns, or -1 when it refuses.
  int result;
};

// Adds the row parameter to the node fixture, so the rows share its set-up and MakePlan.
class StepCountTest : public NodeEditTest, public ::testing::WithParamInterface<StepCountRow> {};

TEST_P(StepCountTest, AStepCountThatLeavesNoStageAfterThePreviousNodeIsRefused) {
  const StepCountRow row = GetParam();
  MakePlan();
  block->RecoveryStage(kUpperArch, 10, false);
  ASSERT_TRUE(block->StartAddNode(kUpperArch, 10));
  // At 0.25 mm a stage this shift would take two stages and end at 10. With the pace set by
  // reference step the count decides instead, which is why a count of 1 gives 9.
  Shift(kOtherTooth, 0.0, 0.5);
  block->OnTeethMove({kOtherTooth});
  block->SetPaceType(TREATMENT_PACE_BY_REFERENCE_STEP);
  ASSERT_FALSE(log.messages.empty());
  EXPECT_EQ(log.messages.back().first, 14);
  block->SetTotalNum(row.stepCount, 0);
  const std::string before = Bytes(PlanFile());
  EXPECT_EQ(block->OnConfirmButtonDown(kUpperArch, false, 0.25, 3.0), row.result);
  if (row.result < 0) {
    // A refusal leaves the edit open with its moved tooth, and neither the nodes nor the file
    // change. An edit state of -1 means that no edit is open.
    EXPECT_EQ(block->GetEditState(), 0);  // still open for another count
    EXPECT_EQ(block->GetEditTeeth().size(), 1u);
    EXPECT_EQ(Steps(), (std::vector<int>{0, 8, 16}));
    EXPECT_EQ(Bytes(PlanFile()), before);
  } else {
    EXPECT_EQ(block->GetEditState(), -1);
    ASSERT_EQ(plan->GetNodeNum(), 4);
    // The new node stands between those at 8 and 16, so its index is 2.
    EXPECT_EQ(plan->GetNodeStep(2), row.result);
  }
}

// Equal to the previous node's stage, one less, one more.
INSTANTIATE_TEST_SUITE_P(Counts, StepCountTest,
                         ::testing::Values(StepCountRow{0, -1}, StepCountRow{-1, -1}, StepCountRow{1, 9}));

TEST_F(NodeEditTest, EditingANodeWithoutMovesOrPacesChangesNothing) {
  MakePlan();
  const std::string before = Bytes(PlanFile());
  block->RecoveryStage(kUpperArch, 8, false);
  // Takes the index of a node, here the one at stage 8, where StartAddNode takes a stage.
  ASSERT_TRUE(block->StartEditNode(kUpperArch, 1));
  // Not a refusal, which would be -1: with nothing to apply, the stage of the node before the
  // edited one comes back.
  EXPECT_EQ(block->OnConfirmButtonDown(kUpperArch, false, 0.0, 0.0), 0);  // node 0's stage
  EXPECT_EQ(Steps(), (std::vector<int>{0, 8, 16}));
  EXPECT_EQ(Bytes(PlanFile()), before);
}

TEST_F(NodeEditTest, MovesAreCollectedOnlyWhileAnEditIsOpen) {
  MakePlan();
  // MakePlan's own edit ended with its confirmation, so this move is reported while none is open
  // and leaves neither an entry nor a message.
  block->OnTeethMove({kOtherTooth});
  EXPECT_TRUE(log.messages.empty());
  EXPECT_TRUE(block->GetEditTeeth().empty());

  block->RecoveryStage(kUpperArch, 10, false);
  ASSERT_TRUE(block->StartAddNode(kUpperArch, 10));
  // Starting the add sends one message by itself.
  EXPECT_EQ(log.messages, (std::vector<std::pair<int, int>>{{20, 0}}));
  // A pace typed for a tooth before it moves goes with it.
  block->SetToothPosPace(ToothIDToFDI(kOtherTooth), 0.1);
  Shift(kOtherTooth, 0.5);
  block->OnTeethMove({kOtherTooth});
  Shift(kOtherTooth, 0.5);
  block->OnTeethMove({kOtherTooth});
  // Two moves of the same tooth share one entry, which holds the latest placement, 1.0 mm from the
  // start. The typed pace of 0.1 survives both moves, and the degree pace, which nobody typed, is
  // 3.0.
  ASSERT_EQ(block->GetEditTeeth().size(), 1u);
  const ToothPaceInfo& entry = block->GetEditTeeth().front();
  EXPECT_EQ(entry.toothId, kOtherTooth);
  EXPECT_DOUBLE_EQ(entry.posPace, 0.1);
  EXPECT_DOUBLE_EQ(entry.degreePace, 3.0);
  EXPECT_EQ(Elements(entry.transform->GetMatrix()), Elements(Frame(kOtherTooth)->GetMatrix()));
  // One from the start of the add and two since, matching the two reported moves.
  EXPECT_EQ(log.messages.size(), 3u);

  Shift(kTooth, 0.5);
  block->OnTeethMove({kTooth});
  // Replaces the paces of the teeth already collected. The first tooth had 0.1 before, so for it
  // the change shows in the degree pace, from 3.0 to 1.0.
  block->SetIsApplyToAllTeeth(true, 0.1, 1.0);
  ASSERT_EQ(block->GetEditTeeth().size(), 2u);
  for (const ToothPaceInfo& e : block->GetEditTeeth()) {
    EXPECT_DOUBLE_EQ(e.posPace, 0.1);
    EXPECT_DOUBLE_EQ(e.degreePace, 1.0);
  }
}

TEST_F(NodeEditTest, AConfirmedNodeIsInThePlanItsFileAndOnView) {
  MakePlan();
  const auto writtenBefore = fs::last_write_time(PlanFile());
  const std::string before = Bytes(PlanFile());
  block->RecoveryStage(kUpperArch, 12, false);
  ASSERT_TRUE(block->StartAddNode(kUpperArch, 12));
  Shift(kOtherTooth, 0.0, 0.9);  // 4 stages at 0.25 mm
  block->OnTeethMove({kOtherTooth});
  const int stage = block->OnConfirmButtonDown(kUpperArch, false, 0.25, 3.0);
  // Four stages counted from the node at 8 end at 12. The last node stays at 16, so the plan does
  // not grow.
  EXPECT_EQ(stage, 12);
  EXPECT_EQ(Steps(), (std::vector<int>{0, 8, 12, 16}));
  EXPECT_EQ(plan->GetStepNum(), 16);
  EXPECT_EQ(block->GetCurrentStep(kUpperArch), 12);
  EXPECT_EQ(block->GetEditState(), -1);
  EXPECT_TRUE(block->GetEditTeeth().empty());
  EXPECT_NE(Bytes(PlanFile()), before);
  // Two writes close together can carry the same time, so equal is accepted; the bytes compared
  // above show that the file was rewritten.
  EXPECT_GE(fs::last_write_time(PlanFile()), writtenBefore);

  // A separate object given the case data and reset before reading, so its four nodes can only
  // come from the file. The reader is given the bare file name, without the folder.
  TreatmentPlanObject reread(kUpperArch);
  reread.SetData(&scene.data, mouth);
  reread.ResetPlan();
  ASSERT_TRUE(reread.ReadTreatmentFromFile(fs::path(PlanFile()).filename().string(), true));
  EXPECT_EQ(reread.GetNodeNum(), 4);
}

TEST_F(NodeEditTest, RemovingANodeRegeneratesAndSaves) {
  MakePlan();
  // Node 1 is the one at stage 8. The start and the end remain, in memory and in the file read
  // back below.
  block->RemoveNodeFromTp(kUpperArch, 1);
  EXPECT_EQ(Steps(), (std::vector<int>{0, 16}));
  TreatmentPlanObject reread(kUpperArch);
  reread.SetData(&scene.data, mouth);
  reread.ResetPlan();
  ASSERT_TRUE(reread.ReadTreatmentFromFile(fs::path(PlanFile()).filename().string(), true));
  EXPECT_EQ(reread.GetNodeNum(), 2);
  // The start cannot go.
  block->RemoveNodeFromTp(kUpperArch, 0);
  EXPECT_EQ(Steps(), (std::vector<int>{0, 16}));
}

TEST_F(NodeEditTest, WholePlansNeedAJawAndAMovedTooth) {
  block->SetTreatmentPlaneName("方案1");
  Shift(kTooth, 1.0);
  // A tooth has moved, yet both jaws at once is refused: a whole plan is made for one jaw, and the
  // empty name reports that none was made.
  EXPECT_EQ(block->AutoGenerateNodes(kBothArch, VTypeDistalization), "");
  EXPECT_EQ(block->CreateFinalStateTp(kBothArch), "");
  // Nothing moved in the lower jaw: no plan and no file.
  EXPECT_EQ(block->AutoGenerateNodes(kLowerArch, VTypeDistalization), "");
  EXPECT_EQ(block->GetPlanStepNum(kLowerArch), 0);
  // The folder may be absent or empty. Existence is asked first because is_empty throws on a path
  // that does not exist.
  EXPECT_FALSE(fs::exists(folder) && !fs::is_empty(folder));
}

TEST_F(NodeEditTest, ThePlanOfTheCurrentPlacementsEndsThere) {
  block->SetTreatmentPlaneName("方案1");
  Shift(kTooth, 1.0);
  vtkNew<vtkMatrix4x4> target;
  // A copy, so that nothing the plan making does to the tooth's frame can change what the result
  // is compared with.
  target->DeepCopy(Frame(kTooth)->GetMatrix());
  ASSERT_EQ(block->CreateFinalStateTp(kUpperArch), "方案1");
  EXPECT_EQ(plan->GetNodeNum(), 2);
  // 1.0 mm at 0.25 mm fills four stages exactly, so no extra one is added. The last stage must
  // equal the target without tolerance.
  EXPECT_EQ(plan->GetStepNum(), 4);
  EXPECT_EQ(Elements(plan->GetToothStageMatrix(kTooth, 4)), Elements(target));
  EXPECT_TRUE(fs::is_regular_file(PlanFile()));
}

TEST_F(NodeEditTest, AChangedPlanClosedForAnAutomaticOneKeepsItsJawMovement) {
  ArchObject* jaw = mouth->GetArchObject(kUpperArch);
  jaw->GetArchTransform()->Translate(1.0, 0.0, 0.0);
  block->SetTreatmentPlaneName("old");
  Shift(kTooth, 1.0);
  ASSERT_EQ(block->CreateFinalStateTp(kUpperArch), "old");
  const std::string oldFile = PlanFile();
  vtkNew<vtkMatrix4x4> stored;
  // Copied because the same plan object holds the automatic plan later on.
  stored->DeepCopy(plan->GetArchTransform()->GetMatrix());
  // Marks the plan as changed, so that it is written when the next one replaces it.
  block->SetIsSaveTreatmentFile(kUpperArch, true);  // changed since

  // The jaw moves again before the old plan is closed. Its late save must still hold the jaw
  // movement it was made with, 1 mm along x, and not pick up these 2 mm along y.
  jaw->GetArchTransform()->Translate(0.0, 2.0, 0.0);
  Shift(3, 1.0);
  block->SetTreatmentPlaneName("auto");
  ASSERT_EQ(block->AutoGenerateNodes(kUpperArch, VTypeDistalization), "auto");
  EXPECT_NE(PlanFile(), oldFile);

  TreatmentPlanObject reread(kUpperArch);
  reread.SetData(&scene.data, mouth);
  reread.ResetPlan();
  ASSERT_TRUE(reread.ReadTreatmentFromFile(fs::path(oldFile).filename().string(), true));
  EXPECT_EQ(Elements(reread.GetArchTransform()->GetMatrix()), Elements(stored));
  // The new plan, in contrast, takes the jaw as it stands now, with both translations.
  EXPECT_EQ(Elements(plan->GetArchTransform()->GetMatrix()), Elements(jaw->GetArchTransform()->GetMatrix()));
}

// The strip names a new plan with the name it picked when staging began; by
// then that name may hold a plan of this jaw that is no longer shown. The new
// plan takes the next free name, and the old plan's file stays as it was.
// Replacing the plan the jaw shows, and the other jaw joining the name, keep
// the name.
TEST_F(NodeEditTest, ANewPlanUnderANameThatHoldsAnotherPlanOfTheJawTakesTheNextFreeName) {
  struct Row {
    const char* what;
    bool automatic;
  };
  const Row rows[] = {{"the default plan", false}, {"an automatic plan", true}};
  // Returns the name the plan really got, which may differ from the one asked for. The shift comes
  // with every call because a jaw without a moved tooth gets no plan.
  auto make = [this](bool automatic, const std::string& name) {
    block->SetTreatmentPlaneName(name);
    Shift(kTooth, 1.0);
    return automatic ? block->AutoGenerateNodes(kUpperArch, VTypeDistalization) : block->CreateFinalStateTp(kUpperArch);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The rows share one name table, so the second starts at 11, clear of plan1 to plan3 left by
    // the first.
    const std::string stale = row.automatic ? "plan11" : "plan1";
    ASSERT_EQ(make(row.automatic, stale), stale);
    const std::string staleFile = PlanFile();
    const std::string shown = row.automatic ? "plan12" : "plan2";
    ASSERT_EQ(make(row.automatic, shown), shown);
    const std::string shownFile = PlanFile();
    const std::string kept = Bytes(staleFile);

    // The stale name is taken and so is the one on show: asking for plan1 while plan2 is shown
    // gives plan3.
    const std::string expected = row.automatic ? "plan13" : "plan3";
    EXPECT_EQ(make(row.automatic, stale), expected);
    // Compared inside EXPECT_TRUE, so a failure prints the message and not the bytes of two plan
    // files.
    EXPECT_TRUE(Bytes(staleFile) == kept) << "the stale name's plan file was written over";
    EXPECT_EQ(block->GetTreatmentPlaneName(), expected);
    EXPECT_NE(PlanFile(), staleFile);
    EXPECT_NE(PlanFile(), shownFile);
    EXPECT_TRUE(fs::is_regular_file(PlanFile()));
    // The jaw carries the file name; this turns it back into the name shown to the user.
    EXPECT_EQ(block->GetTreatmentNameForUI(block->GetTreatmentName(kUpperArch)), expected);

    // The shown plan made again keeps its name and file.
    const std::string replaced = PlanFile();
    EXPECT_EQ(make(row.automatic, expected), expected);
    EXPECT_EQ(PlanFile(), replaced);
    EXPECT_TRUE(Bytes(staleFile) == kept);
  }
  // The lower jaw has no plan of the stale name: it joins it.
  block->SetTreatmentPlaneName("plan1");
  // A tooth of the lower jaw, which needs a movement of its own to get a plan.
  Shift(25, 1.0);
  EXPECT_EQ(block->CreateFinalStateTp(kLowerArch), "plan1");
  // Both jaws of a plan share one entry in the table, and their files differ only in the jaw
  // suffix.
  EXPECT_EQ(block->GetTreatmentName(kLowerArch), block->GetTreatmentNameTable().at("plan1"));
}

}  // namespace

// The final movement shown in the movement table must follow every change of the plan.
class NodeEditMovementTest : public NodeEditTest {
 protected:
  void SetUp() override {
    // Registered ahead of the base set-up, so the movement block is already there when the plan
    // block opens.
    scene.Register(new MoveToothFB);
    NodeEditTest::SetUp();
  }
};

TEST_F(NodeEditMovementTest, EveryPlanChangeRefreshesTheFinalMovementRecord) {
  // The length of the recorded movement, or -1 when the record does not belong to the tooth. A
  // length is not negative, so the two cannot be confused.
  auto recordedShift = [&]() {
    SingleToothMoveInfo info;
    block->SendFinalMoveInfo(ToothIDToFDI(kTooth), info);
    if (info.toothNumber != ToothIDToFDI(kTooth)) return -1.0;
    return std::sqrt(info.values[0] * info.values[0] + info.values[1] * info.values[1] +
                     info.values[2] * info.values[2]);
  };
  // Every row ends at the same 3.9 mm, so without blanking the record an old value would pass for
  // a refreshed one.
  auto forget = [&]() { mouth->GetFinalMoveInfoRef(kTooth) = SingleToothMoveInfo(); };

  MakePlan();  // a whole plan made, then a node confirmed
  EXPECT_NEAR(recordedShift(), 3.9, 1e-6);

  struct Row {
    const char* change;
    std::function<void()> apply;
  };
  // The order matters: the first row takes away the node at 8, the load reads the plan that
  // removal saved, and the third row can then add a node at 8 again.
  const std::vector<Row> rows = {
      {"remove a node", [&] { block->RemoveNodeFromTp(kUpperArch, 1); }},
      {"load the plan", [&] { ASSERT_TRUE(block->LoadTreatment(kUpperArch, "方案1", true, true)); }},
      {"confirm a node",
       [&] {
         block->RecoveryStage(kUpperArch, 8, false);
         ASSERT_TRUE(block->StartAddNode(kUpperArch, 8));
         ASSERT_EQ(block->OnConfirmButtonDown(kUpperArch, false, 0.25, 3.0), 8);
       }},
      {"make the plan of the current placements",
       [&] {
         // Shows the last stage first, so the current placements are the final ones and the new
         // plan again ends 3.9 mm away.
         block->RecoveryStage(kUpperArch, plan->GetStepNum(), false);
         ASSERT_EQ(block->CreateFinalStateTp(kUpperArch), "方案1");
       }},
  };
  for (const Row& row : rows) {
    forget();
    ASSERT_EQ(recordedShift(), -1.0);
    row.apply();
    EXPECT_NEAR(recordedShift(), 3.9, 1e-6) << row.change;
  }
}

TEST_F(NodeEditTest, TheLoadedPlansTellWhetherTheyHoldAttachmentsOrIpr) {
  // The set-up registers this block without keeping a pointer, so it is fetched from the manager
  // by its id.
  auto* ipr = dynamic_cast<SetIprFB*>(scene.manager.GetFunctionBlock(FB_SET_IPR));
  ASSERT_NE(ipr, nullptr);
  EXPECT_FALSE(block->IsTreatmentPlanExistAttach());
  EXPECT_FALSE(block->IsTreatmentPlanExistIprWhenLoad());
  // One value at stage 3 between teeth 24 and 25, set while no plan is open. A value in the lower
  // jaw alone is enough for the IPR answer, and the attachment answer stays false.
  ipr->SetSingleStepIPRList(3, new std::list<IPRValueInfo>{{3, 24, 25, 0.3}}, kLowerArch);
  EXPECT_TRUE(block->IsTreatmentPlanExistIprWhenLoad());
  EXPECT_FALSE(block->IsTreatmentPlanExistAttach());
}
