// The plan block: named plans of a case, their files and the name table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <array>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include "attachment/SetIprFB.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/Subject.h"
#include "core/ToothObject.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanObject.h"
#include "plan/tests/PlanFileBytes.h"
#include "plan/tests/PlanFixture.h"
#include "tests/support/BlockScene.h"
#include "tests/support/SyntheticCase.h"

namespace {

namespace fs = std::filesystem;

// Records arch move messages as pairs. A test must remove it from the block before it goes out of
// scope, because it lives on the test's stack.
class ArchMoveLog : public Observer {
 public:
  void Update(const SubjectContent& content, void* payload) override {
    // The content decides what the untyped payload points to, so it is checked before the cast.
    // Here the payload must hold at least two ints.
    if (content == SC_ARCH_MOVE_INFO && payload) {
      const int* v = static_cast<int*>(payload);
      messages.push_back({v[0], v[1]});
    }
  }
  std::vector<std::pair<int, int>> messages;
};

// Keeps message boxes and step array elements in separate lists. Payloads are copied during the
// call, so nothing here depends on how long the sender keeps them.
class MessageLog : public Observer {
 public:
  void Update(const SubjectContent& content, void* payload) override {
    if (content == SC_MESSAGE_BOX && payload) boxes.push_back(*static_cast<MessageBoxInfo*>(payload));
    if (content == SC_STEP_ARRAY_ELEMENT && payload) {
      const int* v = static_cast<int*>(payload);
      elements.push_back({v[0], v[1], v[2]});
    }
  }
  std::vector<MessageBoxInfo> boxes;
  std::vector<std::array<int, 3>> elements;
};

// A synthetic case with the plan block opened on it. The tests make plans with Make(), save them
// through the block and compare the files in `folder` with what the block reports.
class PlanBlockTest : public ::testing::Test {
 protected:
  PlanBlockTest() : scene("planfb") {}

  void SetUp() override {
    ipr = scene.Register(new SetIprFB);
    block = scene.Register(new TreatmentPlanFB);
    molvra::test::SyntheticCaseOptions options;
    options.jawTriangles = 500;
    options.toothResolution = 2;
    molvra::test::BuildSyntheticCase(scene.data, scene.folder, "case_plan", options);
    mouth = scene.data.GetMouthObject();
    // The block is initialized and opened after the case exists, and `folder` is read from the
    // plan after that. A test that changes the case has to repeat all of these steps and fetch
    // `mouth` again.
    block->InitFunctionBlock();
    block->OpenFunctionBlock();
    folder = block->GetTreatmentPlanObject(kUpperArch)->GetTreatmentFolder();
  }

  // A plan of the jaw whose last node moves the tooth by `mm` along x; the
  // tooth stands where it stood before afterwards.
  void Make(ArchType arch, const std::string& name, ToothID moved, double mm = 1.0) {
    plan_test::MakeShiftPlan(*block->GetTreatmentPlanObject(arch), mouth->GetToothObject(moved), mm);
    // A failed ASSERT in MakeShiftPlan() returns only from that function. Without this check a
    // broken plan would still be given a name.
    if (HasFatalFailure()) return;
    // Naming also picks the plan's file name, such as treatmentplan0. Nothing here saves the plan;
    // that is left to the caller.
    block->SetTreatmentName(arch, name);
  }
  // Both jaws get the same name and so share one file base: treatmentplan0_upper.rtp and
  // treatmentplan0_lower.rtp. Tooth 8 stands for the upper jaw and 24 for the lower.
  void MakeAndSave(const std::string& name) {
    Make(kUpperArch, name, 8);
    Make(kLowerArch, name, 24);
    ASSERT_TRUE(block->SaveTreatment(kUpperArch, "", false, false));
    ASSERT_TRUE(block->SaveTreatment(kLowerArch, "", false, false));
  }
  std::string Text(const std::string& name) {
    // Binary mode keeps the bytes as they are, for exact comparison. A file that does not exist
    // reads as an empty string.
    std::ifstream in(folder + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const std::string& name, const std::string& bytes) {
    fs::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the block reads the folder.
    std::ofstream(folder + name, std::ios::binary) << bytes;
  }
  std::vector<FileInfoToUI> List() {
    std::vector<FileInfoToUI> list;
    block->UpdateTreatmentList(list);
    return list;
  }

  // Declared first and so destroyed last, after the other members.
  molvra::test::BlockScene scene;
  SetIprFB* ipr = nullptr;
  TreatmentPlanFB* block = nullptr;
  MouthObject* mouth = nullptr;
  std::string folder;
};

TEST_F(PlanBlockTest, ANewPlanWritesItsFileAndTheTable) {
  Make(kUpperArch, "plan1", 8);
  ASSERT_TRUE(block->SaveTreatment(kUpperArch, "", false, false));
  EXPECT_TRUE(fs::is_regular_file(folder + "treatmentplan0_upper.rtp"));
  EXPECT_FALSE(fs::exists(folder + "treatmentplan0_lower.rtp"));  // no lower plan
  // The table is compared byte for byte, so the spelling of its keys is part of the format. It
  // holds the file base without the jaw suffix, one entry for both jaws.
  EXPECT_EQ(Text("fileList.json"),
            R"({"TreatmentNameToFileName":[{"treatmnetName":"plan1","treatmnetFileName":"treatmentplan0"}]})");
  // GetTreatmentName() gives the file base, not the name the user typed; GetTreatmentNameForUI()
  // maps it back.
  EXPECT_EQ(block->GetTreatmentName(kUpperArch), "treatmentplan0");
}

// Once the case's model is gone (no case folder), the block still holds the
// closed case's plan: its saves are refused, and nothing is written into the
// program's own folder nor taken from the case's.
TEST_F(PlanBlockTest, SavesWithoutACaseFolderAreRefusedAndWriteNothing) {
  Make(kUpperArch, "plan1", 8);
  ASSERT_TRUE(block->SaveTreatment(kUpperArch, "", false, false));
  // Marks the plan as changed, so that closing the block further down really attempts a save.
  block->SetIsSaveTreatmentFile(kUpperArch, true);
  const std::string table = Text("fileList.json");
  const fs::path before = fs::current_path();
  const std::string here = scene.folder + "../cwd";
  fs::create_directories(here);
  // A path built from an empty case folder is relative and would land in the current directory.
  // Working in an empty folder makes any such write visible.
  fs::current_path(here);
  scene.data.CloseData();
  struct Row {
    const char* what;
    std::function<bool()> save;
  };
  const Row rows[] = {
      {"the plan, for a submission too", [this] { return block->SaveTreatment(kUpperArch, "", true, true); }},
      {"the name table", [this] { return block->SaveTreatmentNameToFileNameReferenceTable(); }},
      {"a rename", [this] { return block->RenameTreatmentName("plan1", "plan9"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A refusal is reported through the return value, for a plan save, a table save and a rename
    // alike.
    EXPECT_FALSE(row.save());
  }
  EXPECT_EQ(block->GetTreatmentNameForUI("treatmentplan0"), "plan1") << "a refused rename changes nothing";
  // The delete empties the list, but must not reach the closed case's folder; its plan file and
  // table are checked at the end.
  block->DeleteTreatmentPlane("plan1");
  EXPECT_TRUE(List().empty());
  block->CloseFunctionBlock();  // saves the changed plan
  // The current directory belongs to the whole process, so it is put back before the checks,
  // whatever they find.
  fs::current_path(before);
  // The streamed path is evaluated only if the check fails, so the iterator is never read for an
  // empty folder.
  EXPECT_TRUE(fs::is_empty(here)) << fs::directory_iterator(here)->path();
  EXPECT_TRUE(fs::is_regular_file(folder + "treatmentplan0_upper.rtp"));
  EXPECT_EQ(Text("fileList.json"), table);
}

TEST_F(PlanBlockTest, TheListHasOneEntryPerPlanAndNewNamesTakeTheNextFreeNumber) {
  MakeAndSave("b");
  MakeAndSave("A");
  MakeAndSave("c");
  const std::vector<FileInfoToUI> list = List();
  ASSERT_EQ(list.size(), 3u);
  // By file name: treatmentplan0 (b), 1 (A), 2 (c).
  EXPECT_EQ(list[0].name, "b");
  EXPECT_EQ(list[1].name, "A");
  EXPECT_EQ(list[2].name, "c");
  for (const FileInfoToUI& e : list) EXPECT_TRUE(std::regex_match(e.time, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d)")));
  // Three plans hold the numbers 0 to 2, so an unknown name gets 3. The plan is not saved here.
  block->SetTreatmentName(kUpperArch, "d");
  EXPECT_EQ(block->GetTreatmentName(kUpperArch), "treatmentplan3");

  // With 3 and 4 in use, the next is 5.
  Put("fileList.json", R"({"TreatmentNameToFileName":[{"treatmnetName":"b","treatmnetFileName":"treatmentplan0"},)"
                       R"({"treatmnetName":"A","treatmnetFileName":"treatmentplan1"},)"
                       R"({"treatmnetName":"c","treatmnetFileName":"treatmentplan2"},)"
                       R"({"treatmnetName":"x","treatmnetFileName":"treatmentplan3"},)"
                       R"({"treatmnetName":"y","treatmnetFileName":"treatmentplan4"}]})");
  EXPECT_EQ(List().size(), 3u);  // x and y have no files
  block->SetTreatmentName(kUpperArch, "e");
  // Numbers are taken from the table, not from the files present: x and y have no files, yet 3 and
  // 4 count as used.
  EXPECT_EQ(block->GetTreatmentName(kUpperArch), "treatmentplan5");
}

TEST_F(PlanBlockTest, AFileWithoutUnderscoreIsListedOnlyForAnEmptyFileName) {
  // The content is no plan at all, which shows that listing does not need a readable one.
  Put("loose.rtp", "x");
  Put("fileList.json", R"({"TreatmentNameToFileName":[{"treatmnetName":"p","treatmnetFileName":"treatmentplan0"}]})");
  // The entry's file base does not match a file without an underscore; with an empty base, below,
  // the same file is listed under the entry's name.
  EXPECT_TRUE(List().empty());
  Put("fileList.json", R"({"TreatmentNameToFileName":[{"treatmnetName":"p","treatmnetFileName":""}]})");
  const std::vector<FileInfoToUI> list = List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "p");
}

TEST_F(PlanBlockTest, LoadingRestoresTheNodesAndStageCounts) {
  MakeAndSave("plan1");
  // Taken before closing, since the loaded plans are compared with these counts.
  const int upperSteps = block->GetPlanStepNum(kUpperArch), lowerSteps = block->GetPlanStepNum(kLowerArch);
  std::vector<NodeStru> before;
  block->GetTreatmentPlanObject(kUpperArch)->GetNodes(before);
  block->CloseTreatmentPlane();
  // For kBothArch the answer is true if either jaw is open, so false here means that both are
  // closed.
  ASSERT_FALSE(block->GetTreatmentIsOpen(kBothArch));
  block->LoadTreatmentPlane("plan1");
  EXPECT_EQ(block->GetPlanStepNum(kUpperArch), upperSteps);
  EXPECT_EQ(block->GetPlanStepNum(kLowerArch), lowerSteps);
  std::vector<NodeStru> after;
  block->GetTreatmentPlanObject(kUpperArch)->GetNodes(after);
  ASSERT_EQ(after.size(), before.size());
  // Stages and tooth counts are compared for each node, not the matrices.
  for (std::size_t k = 0; k < after.size(); ++k) {
    EXPECT_EQ(after[k].step, before[k].step);
    EXPECT_EQ(after[k].teeth.size(), before[k].teeth.size());
  }
  EXPECT_EQ(block->GetTreatmentName(kUpperArch), "treatmentplan0");
}

TEST_F(PlanBlockTest, OpeningAnUnknownNameFailsAfterClosingTheJaw) {
  MakeAndSave("plan1");
  ASSERT_TRUE(block->GetTreatmentIsOpen(kUpperArch));
  EXPECT_FALSE(block->LoadTreatment(kUpperArch, "nope", true, false));
  // The jaw is closed before the name is looked up, so a failed load does not bring the earlier
  // plan back.
  EXPECT_FALSE(block->GetTreatmentIsOpen(kUpperArch));
  // A load takes one jaw at a time: kBothArch is refused even with a name that exists.
  EXPECT_FALSE(block->LoadTreatment(kBothArch, "plan1", true, false));
  EXPECT_FALSE(block->LoadTreatment(kUpperArch, "", true, false));
}

TEST_F(PlanBlockTest, ClosingWritesAChangedPlanOnlyWhenAsked) {
  for (bool save : {true, false}) {
    SCOPED_TRACE(save);
    // Removes the file written in the first round, which would otherwise make the round without
    // saving fail.
    fs::remove_all(folder);
    Make(kUpperArch, "plan1", 8);
    // Both rounds start with a changed plan, so the `save` argument alone decides whether the file
    // appears.
    block->SetIsSaveTreatmentFile(kUpperArch, true);
    block->CloseTreatment(kUpperArch, save);
    EXPECT_EQ(fs::exists(folder + "treatmentplan0_upper.rtp"), save);
    EXPECT_FALSE(block->GetTreatmentIsOpen(kUpperArch));
  }
}

TEST_F(PlanBlockTest, AFailedSaveLeavesTheJawMarked) {
  Make(kUpperArch, "plan1", 8);
  // The plan file's place is taken by a folder: the write cannot land.
  fs::create_directories(folder + "treatmentplan0_upper.rtp/x");
  block->SetIsSaveTreatmentFile(kUpperArch, true);
  block->SaveTreatmentFile();
  // The mark survives the failed write, so the next SaveTreatmentFile() tries again. It is cleared
  // once the file has been written.
  EXPECT_TRUE(block->GetIsSaveTreatmentFile(kUpperArch));
  fs::remove_all(folder + "treatmentplan0_upper.rtp");
  block->SaveTreatmentFile();
  EXPECT_FALSE(block->GetIsSaveTreatmentFile(kUpperArch));
  EXPECT_TRUE(fs::is_regular_file(folder + "treatmentplan0_upper.rtp"));
}

TEST_F(PlanBlockTest, RenamingToANameInUseChangesNothing) {
  MakeAndSave("plan1");
  MakeAndSave("plan2");
  const std::string table = Text("fileList.json");
  // Makes plan1 the current plan, to check that refused renames leave the current name alone and
  // that an accepted one changes it.
  block->SetTreatmentPlaneName("plan1");
  EXPECT_FALSE(block->RenameTreatmentName("plan1", "plan2"));
  // A plan's own name counts as in use as well, so renaming it to itself is refused.
  EXPECT_FALSE(block->RenameTreatmentName("plan1", "plan1"));
  EXPECT_FALSE(block->RenameTreatmentName("absent", "plan9"));
  EXPECT_EQ(Text("fileList.json"), table);
  EXPECT_EQ(block->GetTreatmentPlaneName(), "plan1");
  EXPECT_TRUE(block->RenameTreatmentName("plan1", "first"));
  EXPECT_EQ(block->GetTreatmentPlaneName(), "first");
  EXPECT_EQ(block->GetTreatmentNameForUI("treatmentplan0"), "first");
  EXPECT_TRUE(fs::exists(folder + "treatmentplan0_upper.rtp"));  // files keep their names
}

TEST_F(PlanBlockTest, DeletingRemovesThePlansFilesAndGumFolderButKeepsCommits) {
  MakeAndSave("plan1");
  // The first two belong to treatmentplan0 and must go. The commit file is kept on purpose, and
  // the last two only begin with the same characters: a plain prefix match would delete them too.
  for (const char* name : {"treatmentplan0_upper_TreatmentInfo.ms", "treatmentplan0_lower_TreatmentInfo.stp",
                           "treatmentplan0_upper_commit.rtp", "treatmentplan00_upper.rtp", "treatmentplan01.rtp"})
    Put(name, "x");
  fs::create_directories(folder + "treatmentplan0");
  Put("treatmentplan0/Upper_gum_00.ctm", "x");
  block->DeleteTreatmentPlane("plan1");
  for (const char* gone :
       {"treatmentplan0_upper.rtp", "treatmentplan0_lower.rtp", "treatmentplan0_upper_TreatmentInfo.ms",
        "treatmentplan0_lower_TreatmentInfo.stp", "treatmentplan0"})
    EXPECT_FALSE(fs::exists(folder + gone)) << gone;
  for (const char* kept : {"treatmentplan0_upper_commit.rtp", "treatmentplan00_upper.rtp", "treatmentplan01.rtp"})
    EXPECT_TRUE(fs::exists(folder + kept)) << kept;
  // MakeAndSave() left both jaws open on this plan, and deleting it closes them.
  EXPECT_FALSE(block->GetTreatmentIsOpen(kBothArch));
  // The table file stays, with an empty list, when the last plan goes.
  EXPECT_EQ(Text("fileList.json"), R"({"TreatmentNameToFileName":[]})");
}

TEST_F(PlanBlockTest, OpenStateAndCountsPerJaw) {
  // With no plan open the current stage is -1, not 0, because 0 is the start stage of an open
  // plan.
  EXPECT_EQ(block->GetCurrentStep(kUpperArch), -1);
  EXPECT_EQ(block->GetPlanStepNum(kBothArch), 0);
  // A jaw value that matches no jaw counts as having no stages.
  EXPECT_EQ(block->GetPlanStepNum(-1), 0);
  Make(kLowerArch, "plan1", 24);
  // The lower jaw alone is enough for kBothArch.
  EXPECT_TRUE(block->GetTreatmentIsOpen(kBothArch));
  EXPECT_FALSE(block->GetTreatmentIsOpen(kUpperArch));
  ArchMoveLog log;
  // Added after the lower plan was made, so that plan's messages are not in the log.
  block->AddObserver(&log);
  Make(kUpperArch, "plan1", 8, 2.0);
  const int steps = block->GetStepNumFromUpArch();
  block->RemoveObserver(&log);
  EXPECT_GT(steps, 0);
  // Making and naming the upper plan sends exactly one message, whose second value is the new
  // stage count.
  EXPECT_EQ(log.messages, (std::vector<std::pair<int, int>>{{0, steps}}));
}

TEST_F(PlanBlockTest, RemotePlansAreReadOnlyUnderBaseNamesAndOnlyWhenWhole) {
  MakeAndSave("plan1");
  // This copy has no entry in the name table; a remote plan is opened by its file name.
  fs::copy_file(folder + "treatmentplan0_upper.rtp", folder + "remote_upper.rtp");
  block->CloseTreatmentPlane();
  struct Row {
    std::string file;
    bool opens;
  };
  // Cuts an intact plan to its first 300 bytes, so the file exists but is not whole.
  Put("damaged_upper.rtp", Text("remote_upper.rtp").substr(0, 300));
  fs::create_directories(folder + "sub");
  // An intact copy, so the refusal of "sub/remote_upper.rtp" comes from the folder in the name and
  // not from the content.
  fs::copy_file(folder + "remote_upper.rtp", folder + "sub/remote_upper.rtp");
  const std::vector<Row> rows = {{"missing_upper.rtp", false},
                                 {"damaged_upper.rtp", false},
                                 {"sub/remote_upper.rtp", false},
                                 {"../Treatment/remote_upper.rtp", false},
                                 {"..", false},
                                 {"remote_upper.rtp", true}};
  // The row that opens comes last, because the others expect the jaw to be closed after the
  // attempt.
  for (const Row& r : rows) {
    EXPECT_EQ(block->LoadRemoteTreatment(kUpperArch, "remote", r.file, false, false), r.opens) << r.file;
    EXPECT_EQ(block->GetTreatmentIsOpen(kUpperArch), r.opens) << r.file;
    // After a refusal the jaw carries no name from the failed attempt.
    if (!r.opens) EXPECT_EQ(block->GetTreatmentName(kUpperArch), "") << r.file;
  }
}

TEST_F(PlanBlockTest, BothJawsPastTheShorterPlanShowWhatTheirPlansReport) {
  Make(kUpperArch, "plan1", 8, 1.0);
  Make(kLowerArch, "plan1", 24, 2.0);
  const int shorter = block->GetPlanStepNum(kUpperArch), longer = block->GetPlanStepNum(kLowerArch);
  // The larger shift must give the lower plan more stages, or the request below would not run past
  // the upper plan.
  ASSERT_LT(shorter, longer);
  const std::string state = scene.folder + "UserDataInfo/EnvironmentStateBeforeClose.dat";
  // Removed first, so that finding the file afterwards proves that this call wrote it.
  fs::remove(state);
  block->RecoveryStage(kBothArch, longer - 1, true);
  // Each jaw is limited on its own. With counts of 4 and 8, asking for stage 7 would show 4 and 7.
  EXPECT_EQ(block->GetCurrentStep(kUpperArch), shorter);
  EXPECT_EQ(block->GetCurrentStep(kLowerArch), longer - 1);
  EXPECT_TRUE(fs::is_regular_file(state));
  // The shown lower tooth stands at its stage.
  vtkMatrix4x4* shown = mouth->GetToothObject(24)->GetCoordinateSystem()->GetMatrix();
  vtkMatrix4x4* planned = block->GetTreatmentPlanObject(kLowerArch)->GetToothStageMatrix(24, longer - 1);
  // k / 4 is the row and k % 4 the column, which covers all 16 elements.
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(shown->GetElement(k / 4, k % 4), planned->GetElement(k / 4, k % 4), 1e-9);
}

TEST_F(PlanBlockTest, AStageBeyondAJawsCountShowsItsLastStageWithItsJawTransform) {
  Make(kUpperArch, "plan1", 8, 1.0);
  Make(kLowerArch, "plan1", 24, 2.0);
  vtkNew<vtkTransform> jaw;
  // Moves the jaw 3 along z, which shows up as element (2, 3) of its matrix.
  jaw->Translate(0, 0, 3);
  block->GetTreatmentPlanObject(kUpperArch)->SetArchTransform(jaw);
  const int upperLast = block->GetPlanStepNum(kUpperArch);
  const double lowerJaw = mouth->GetArchObject(kLowerArch)->GetArchTransform()->GetMatrix()->GetElement(2, 3);
  // One past the upper plan's last stage but still inside the lower plan, so just one jaw is at
  // its end.
  block->SetModelsToCertainStep(upperLast + 1);
  EXPECT_EQ(block->GetCurrentStep(kUpperArch), upperLast);
  EXPECT_EQ(block->GetCurrentStep(kLowerArch), upperLast + 1);
  vtkMatrix4x4* shown = mouth->GetArchObject(kUpperArch)->GetArchTransform()->GetMatrix();
  // At its last stage the jaw in the scene takes the transform set on its plan.
  EXPECT_DOUBLE_EQ(shown->GetElement(2, 3), 3.0);
  // The lower jaw is not at its end: its transform stays.
  EXPECT_DOUBLE_EQ(mouth->GetArchObject(kLowerArch)->GetArchTransform()->GetMatrix()->GetElement(2, 3), lowerJaw);
}

TEST_F(PlanBlockTest, MovingToTheTargetWithoutAnEditMovesNothingButSavesTheState) {
  Make(kUpperArch, "plan1", 8, 1.0);
  Make(kLowerArch, "plan1", 24, 1.0);
  block->RecoveryStage(kBothArch, 0, false);
  vtkNew<vtkMatrix4x4> before;
  // The frame's matrix is live, so the values are copied; a kept pointer would show the later
  // state and the comparison would prove nothing.
  before->DeepCopy(mouth->GetToothObject(8)->GetCoordinateSystem()->GetMatrix());
  mouth->SetSelectedTooth(mouth->GetToothObject(8));
  // Teeth of both jaws are selected, with the upper one first. The order matters for the second
  // half.
  mouth->SetSelectedTeeth({8, 24});
  const std::string state = scene.folder + "UserDataInfo/EnvironmentStateBeforeClose.dat";
  fs::remove(state);
  block->OnMoveToTargetLocation();
  EXPECT_TRUE(fs::is_regular_file(state));
  vtkMatrix4x4* after = mouth->GetToothObject(8)->GetCoordinateSystem()->GetMatrix();
  // Compared exactly, because an untouched matrix has no rounding to allow for.
  for (int k = 0; k < 16; ++k) EXPECT_EQ(after->GetElement(k / 4, k % 4), before->GetElement(k / 4, k % 4));

  // During an edit only the first tooth's jaw reaches its target.
  block->SetEditState(1);
  // Removed again, so the next check is about the second call.
  fs::remove(state);
  block->OnMoveToTargetLocation();
  EXPECT_TRUE(fs::is_regular_file(state));
  const int upperLast = block->GetPlanStepNum(kUpperArch);
  // The target is the tooth's placement at the last stage of its jaw's plan.
  vtkMatrix4x4* target = block->GetTreatmentPlanObject(kUpperArch)->GetToothStageMatrix(8, upperLast);
  after = mouth->GetToothObject(8)->GetCoordinateSystem()->GetMatrix();
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(after->GetElement(k / 4, k % 4), target->GetElement(k / 4, k % 4), 1e-9);
  // Tooth 24 is selected too, but its jaw is not the first tooth's, so it still stands at stage 0.
  vtkMatrix4x4* lower = mouth->GetToothObject(24)->GetCoordinateSystem()->GetMatrix();
  vtkMatrix4x4* lowerStart = block->GetTreatmentPlanObject(kLowerArch)->GetToothStageMatrix(24, 0);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(lower->GetElement(k / 4, k % 4), lowerStart->GetElement(k / 4, k % 4), 1e-9);
}

TEST_F(PlanBlockTest, TheMessageOnLargeTypedMovesAndNodeStages) {
  // The language has to be set before the message is sent, since the title and text are compared
  // literally.
  scene.data.SetLanguageType(1);
  MessageLog log;
  block->AddObserver(&log);
  block->SendMessageBoxInfo();
  EXPECT_FALSE(block->IsShowMessageBox());
  ASSERT_EQ(log.boxes.size(), 1u);
  EXPECT_EQ(log.boxes[0].title, "critical");
  EXPECT_EQ(log.boxes[0].text, "These Tooththe input bigger than target values,If continue,click yes");

  Make(kLowerArch, "plan1", 24, 1.0);
  EXPECT_EQ(block->IsNode(kLowerArch, 0), 0);
  // -1 marks a stage that is no node. Stage 0 gives 0, the index of the start node, so 0 must not
  // be read as "no".
  EXPECT_EQ(block->IsNode(kLowerArch, 1000), -1);
  int moved = 7;
  block->SendArchMoveStep(kLowerArch, moved);
  // The argument is passed by reference and is overwritten: 7 goes in and -1 comes out.
  EXPECT_EQ(moved, -1);
  TreatmentAllNodeSteps steps;
  block->GetNodeStepArrayInfo(kLowerArch, steps);
  const int nodes = block->GetTreatmentPlanObject(kLowerArch)->GetNodeNum();
  ASSERT_EQ(steps.nodeNum, nodes);
  ASSERT_GE(nodes, 2);
  const int last = steps.steps.at(nodes - 1);
  struct Row {
    int index, stage;
  };
  // Index -1 is accepted and gives stage 0, as index 0 does. One past the last node, and -5, give
  // -1.
  for (const Row& r : std::vector<Row>{{-1, 0}, {0, 0}, {nodes - 1, last}, {nodes, -1}, {-5, -1}}) {
    // Emptied for each row, because exactly one message is expected per call, also for an index
    // that is refused. It carries the index as asked.
    log.elements.clear();
    EXPECT_EQ(block->GetStepArrayElement(kLowerArch, r.index), r.stage) << r.index;
    EXPECT_EQ(log.elements, (std::vector<std::array<int, 3>>{{kLowerArch, r.index, r.stage}})) << r.index;
  }
  block->RemoveObserver(&log);
}

TEST_F(PlanBlockTest, AManyNodePlanFillsItsNodeStages) {
  TreatmentPlanObject* p = block->GetTreatmentPlanObject(kUpperArch);
  // The fixture's plan is emptied first, so the count below covers just the nodes added here.
  p->ResetPlan();
  CoordinateSystem* frame = mouth->GetToothObject(8)->GetCoordinateSystem();
  vtkNew<vtkMatrix4x4> start;
  start->DeepCopy(frame->GetMatrix());
  // The first call adds the start node too.
  for (int node = 1; node < 60; ++node) {
    // Built from `start` each time and not from the previous node, so node k stands exactly 0.25 *
    // k from the start and no rounding adds up.
    vtkNew<vtkMatrix4x4> m;
    m->DeepCopy(start);
    m->SetElement(0, 3, m->GetElement(0, 3) + 0.25 * node);
    frame->SetMatrix(m);
    p->AddNode();
  }
  // The nodes hold the placements by now; the tooth goes back to where it stood.
  frame->SetMatrix(start);
  ASSERT_TRUE(p->GenerateStages());
  TreatmentAllNodeSteps steps;
  block->GetNodeStepArrayInfo(kUpperArch, steps);
  // 59 calls give 60 nodes, the highest index being 59. Index 60 is already outside.
  ASSERT_EQ(steps.nodeNum, 60);
  EXPECT_EQ(block->GetStepArrayElement(kUpperArch, 59), p->GetNodeStep(59));
  EXPECT_EQ(block->GetStepArrayElement(kUpperArch, 60), -1);
}

TEST_F(PlanBlockTest, TypedTextsThatAreNoNumbersMoveNothingAndThrowNothing) {
  Make(kUpperArch, "plan1", 8, 1.0);
  vtkNew<vtkMatrix4x4> before;
  before->DeepCopy(mouth->GetToothObject(8)->GetCoordinateSystem()->GetMatrix());
  const int fdi = ToothIDToFDI(8);
  // Covers text with no number, empty text, a number too large for a double, and text that parses
  // but is not a finite number.
  for (const std::string text : {"abc", "", "1e999", "nan"}) {
    EXPECT_NO_THROW(block->TranslateToothWithInputDistance(fdi, 5, text)) << text;
    EXPECT_NO_THROW(block->TranslateToothWithCurrentInputDistance(fdi, 5, text)) << text;
    EXPECT_NO_THROW(block->RotateToothWithInputDistance(fdi, 0, text)) << text;
    EXPECT_NO_THROW(block->RotateToothWithCurrentInputDistance(fdi, 0, text)) << text;
  }
  vtkMatrix4x4* after = mouth->GetToothObject(8)->GetCoordinateSystem()->GetMatrix();
  // Exact comparison: even the smallest move by any of the four calls would fail.
  for (int k = 0; k < 16; ++k) EXPECT_EQ(after->GetElement(k / 4, k % 4), before->GetElement(k / 4, k % 4));
}

}  // namespace

// Past ten plans the list keeps the order they were made in, and the next
// case of the session numbers its plan files from its own table.
TEST_F(PlanBlockTest, PlansListInTheOrderMadePastTenAndTheNextCaseNumbersFromItsOwnTable) {
  std::vector<std::string> made;
  // Twelve plans reach treatmentplan10 and treatmentplan11, which sort before treatmentplan2 as
  // plain text. The listing has to follow the numbers.
  for (int k = 0; k < 12; ++k) {
    made.push_back("p" + std::to_string(k));
    Make(kUpperArch, made.back(), 8);
    ASSERT_TRUE(block->SaveTreatment(kUpperArch, "", false, false));
  }
  std::vector<std::string> listed;
  for (const FileInfoToUI& e : List()) listed.push_back(e.name);
  EXPECT_EQ(listed, made);

  scene.manager.CloseCaseData();
  molvra::test::SyntheticCaseOptions options;
  options.jawTriangles = 500;
  options.toothResolution = 2;
  const std::string next = scene.folder + "../case_2611/";
  fs::create_directories(next);
  molvra::test::BuildSyntheticCase(scene.data, next, "case_2611", options);
  // The old pointer belongs to the closed case. `folder` is read again below for the same reason,
  // or Text() would read the first case's table.
  mouth = scene.data.GetMouthObject();
  block->InitFunctionBlock();
  block->OpenFunctionBlock();
  folder = block->GetTreatmentPlanObject(kUpperArch)->GetTreatmentFolder();
  // Makes sure that the table compared at the end is the new case's.
  ASSERT_NE(folder.find("case_2611"), std::string::npos) << folder;
  Make(kUpperArch, "first of the next case", 8);
  ASSERT_TRUE(block->SaveTreatment(kUpperArch, "", false, false));
  // The first case had reached number 11. Starting at 0 again shows that no count is carried over
  // from it.
  EXPECT_EQ(block->GetTreatmentName(kUpperArch), "treatmentplan0");
  EXPECT_EQ(Text("fileList.json"), R"({"TreatmentNameToFileName":[{"treatmnetName":"first of the next case",)"
                                   R"("treatmnetFileName":"treatmentplan0"}]})");
}
