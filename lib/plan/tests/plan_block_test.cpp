// The plan block: named plans of a case, their files and the name table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>

#include "attachment/SetIprFB.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/Subject.h"
#include "core/ToothObject.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanObject.h"
#include "plan/tests/PlanFileBytes.h"
#include "tests/support/BlockScene.h"
#include "tests/support/SyntheticCase.h"

namespace {

namespace fs = std::filesystem;

class ArchMoveLog : public Observer {
 public:
  void Update(const SubjectContent& content, void* payload) override {
    if (content == SC_ARCH_MOVE_INFO && payload) {
      const int* v = static_cast<int*>(payload);
      messages.push_back({v[0], v[1]});
    }
  }
  std::vector<std::pair<int, int>> messages;
};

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
    block->InitFunctionBlock();
    block->OpenFunctionBlock();
    folder = block->GetTreatmentPlanObject(kUpperArch)->GetTreatmentFolder();
  }

  // A plan of the jaw whose last node moves the tooth by `mm` along x; the
  // tooth stands where it stood before afterwards.
  void Make(ArchType arch, const std::string& name, ToothID moved, double mm = 1.0) {
    TreatmentPlanObject* p = block->GetTreatmentPlanObject(arch);
    p->ResetPlan();
    p->AddNode();
    CoordinateSystem* frame = mouth->GetToothObject(moved)->GetCoordinateSystem();
    vtkNew<vtkMatrix4x4> start, shifted;
    start->DeepCopy(frame->GetMatrix());
    shifted->DeepCopy(start);
    shifted->SetElement(0, 3, shifted->GetElement(0, 3) + mm);
    frame->SetMatrix(shifted);
    p->AddNode();
    frame->SetMatrix(start);
    ASSERT_TRUE(p->GenerateStages());
    ASSERT_GT(p->GetStepNum(), 0);
    block->SetTreatmentName(arch, name);
  }
  void MakeAndSave(const std::string& name) {
    Make(kUpperArch, name, 8);
    Make(kLowerArch, name, 24);
    ASSERT_TRUE(block->SaveTreatment(kUpperArch, "", false, false));
    ASSERT_TRUE(block->SaveTreatment(kLowerArch, "", false, false));
  }
  std::string Text(const std::string& name) {
    std::ifstream in(folder + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const std::string& name, const std::string& bytes) {
    fs::create_directories(folder);
    std::ofstream(folder + name, std::ios::binary) << bytes;
  }
  std::vector<FileInfoToUI> List() {
    std::vector<FileInfoToUI> list;
    block->UpdateTreatmentList(list);
    return list;
  }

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
  EXPECT_EQ(Text("fileList.json"),
            R"({"TreatmentNameToFileName":[{"treatmnetName":"plan1","treatmnetFileName":"treatmentplan0"}]})");
  EXPECT_EQ(block->GetTreatmentName(kUpperArch), "treatmentplan0");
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
  EXPECT_EQ(block->GetTreatmentName(kUpperArch), "treatmentplan5");
}

TEST_F(PlanBlockTest, AFileWithoutUnderscoreIsListedOnlyForAnEmptyFileName) {
  Put("loose.rtp", "x");
  Put("fileList.json", R"({"TreatmentNameToFileName":[{"treatmnetName":"p","treatmnetFileName":"treatmentplan0"}]})");
  EXPECT_TRUE(List().empty());
  Put("fileList.json", R"({"TreatmentNameToFileName":[{"treatmnetName":"p","treatmnetFileName":""}]})");
  const std::vector<FileInfoToUI> list = List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "p");
}

TEST_F(PlanBlockTest, LoadingRestoresTheNodesAndStageCounts) {
  MakeAndSave("plan1");
  const int upperSteps = block->GetPlanStepNum(kUpperArch), lowerSteps = block->GetPlanStepNum(kLowerArch);
  std::vector<NodeStru> before;
  block->GetTreatmentPlanObject(kUpperArch)->GetNodes(before);
  block->CloseTreatmentPlane();
  ASSERT_FALSE(block->GetTreatmentIsOpen(kBothArch));
  block->LoadTreatmentPlane("plan1");
  EXPECT_EQ(block->GetPlanStepNum(kUpperArch), upperSteps);
  EXPECT_EQ(block->GetPlanStepNum(kLowerArch), lowerSteps);
  std::vector<NodeStru> after;
  block->GetTreatmentPlanObject(kUpperArch)->GetNodes(after);
  ASSERT_EQ(after.size(), before.size());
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
  EXPECT_FALSE(block->GetTreatmentIsOpen(kUpperArch));
  EXPECT_FALSE(block->LoadTreatment(kBothArch, "plan1", true, false));
  EXPECT_FALSE(block->LoadTreatment(kUpperArch, "", true, false));
}

TEST_F(PlanBlockTest, ClosingWritesAChangedPlanOnlyWhenAsked) {
  for (bool save : {true, false}) {
    SCOPED_TRACE(save);
    fs::remove_all(folder);
    Make(kUpperArch, "plan1", 8);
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
  block->SetTreatmentPlaneName("plan1");
  EXPECT_FALSE(block->RenameTreatmentName("plan1", "plan2"));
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
  EXPECT_FALSE(block->GetTreatmentIsOpen(kBothArch));
  EXPECT_EQ(Text("fileList.json"), R"({"TreatmentNameToFileName":[]})");
}

TEST_F(PlanBlockTest, OpenStateAndCountsPerJaw) {
  EXPECT_EQ(block->GetCurrentStep(kUpperArch), -1);
  EXPECT_EQ(block->GetPlanStepNum(kBothArch), 0);
  EXPECT_EQ(block->GetPlanStepNum(-1), 0);
  Make(kLowerArch, "plan1", 24);
  EXPECT_TRUE(block->GetTreatmentIsOpen(kBothArch));
  EXPECT_FALSE(block->GetTreatmentIsOpen(kUpperArch));
  ArchMoveLog log;
  block->AddObserver(&log);
  Make(kUpperArch, "plan1", 8, 2.0);
  const int steps = block->GetStepNumFromUpArch();
  block->RemoveObserver(&log);
  EXPECT_GT(steps, 0);
  EXPECT_EQ(log.messages, (std::vector<std::pair<int, int>>{{0, steps}}));
}

TEST_F(PlanBlockTest, RemotePlansAreReadOnlyUnderBaseNamesAndOnlyWhenWhole) {
  MakeAndSave("plan1");
  fs::copy_file(folder + "treatmentplan0_upper.rtp", folder + "remote_upper.rtp");
  block->CloseTreatmentPlane();
  struct Row {
    std::string file;
    bool opens;
  };
  Put("damaged_upper.rtp", Text("remote_upper.rtp").substr(0, 300));
  fs::create_directories(folder + "sub");
  fs::copy_file(folder + "remote_upper.rtp", folder + "sub/remote_upper.rtp");
  const std::vector<Row> rows = {{"missing_upper.rtp", false},
                                 {"damaged_upper.rtp", false},
                                 {"sub/remote_upper.rtp", false},
                                 {"../Treatment/remote_upper.rtp", false},
                                 {"..", false},
                                 {"remote_upper.rtp", true}};
  for (const Row& r : rows) {
    EXPECT_EQ(block->LoadRemoteTreatment(kUpperArch, "remote", r.file, false, false), r.opens) << r.file;
    EXPECT_EQ(block->GetTreatmentIsOpen(kUpperArch), r.opens) << r.file;
    if (!r.opens) EXPECT_EQ(block->GetTreatmentName(kUpperArch), "") << r.file;
  }
}

}  // namespace
