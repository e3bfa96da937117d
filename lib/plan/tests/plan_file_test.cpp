// The plan file of a jaw: the version-12 writer, the reader of versions 1 to
// 12 over files assembled byte by byte, and what a damaged file leaves.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <vtkPolyData.h>
#include <vtkSphereSource.h>

#include "anatomy/SproutHatObject.h"
#include "attachment/SetIprFB.h"
#include "korvel/CPolydataMethods.h"
#include "plan/AttachmentInfoForUI.h"
#include "plan/tests/PlanFileBytes.h"
#include "plan/tests/PlanFixture.h"

namespace plan_test {
namespace {

namespace fs = std::filesystem;

// A coarse sphere in the library's own mesh format. Repeated calls are expected to give the same
// bytes, so the tests can use the block both as input and as the text to search for in a written
// file.
std::string MeshBlock() {
  vtkNew<vtkSphereSource> sphere;
  sphere->SetThetaResolution(6);
  sphere->SetPhiResolution(4);
  sphere->Update();
  std::ostringstream out(std::ios::binary);
  CPolydataMethods::WritepdInToFile(out, sphere->GetOutput(), 0);
  return out.str();
}

// What a read may change, to compare before and after.
struct PlanState {
  std::vector<std::pair<int, std::size_t>> nodes;  // step, teeth
  // Holds one matrix for each node that has the first tooth, so it is shorter than the node list
  // when a node lacks that tooth.
  std::vector<std::array<double, 16>> firstToothNodeMatrices;
  std::vector<std::string> attachments;
  std::map<int, std::vector<double>> ipr;
  int caps = 0;
  int currentStep = 0;
  std::array<double, 16> jaw{};
  // Doubles are compared exactly, without a tolerance: a refused read has to leave the values
  // untouched, not merely close.
  bool operator==(const PlanState& o) const {
    return nodes == o.nodes && firstToothNodeMatrices == o.firstToothNodeMatrices && attachments == o.attachments &&
           ipr == o.ipr && caps == o.caps && currentStep == o.currentStep && jaw == o.jaw;
  }
};

// Tests put raw bytes into the plan's own folder, read them through the upper plan, and compare
// State() or the saved bytes. The IPR lists live in a block of their own, so the plan must be
// given that block before a read can fill them.
class PlanFileTest : public PlanTest {
 protected:
  void SetUp() override {
    PlanTest::SetUp();
    upper->SetIprFB(&ipr);
    folder = upper->GetTreatmentFolder();
    fs::create_directories(folder);
  }
  void TearDown() override {
    upper.reset();  // before the IPR block it points at
    PlanTest::TearDown();
  }

  // A small plan whose attachments are partly unusable: b2 and c1 carry 0 and 33 in their second
  // field, and after a read the tests expect a1 and f1 alone. The IPR part has one entry at stage
  // 1 and two at stage 3, which State() reports as {1: 0.2} and {3: 0.3, 0.1}.
  OldPlanFile Sample(int version) {
    OldPlanFile f;
    f.version = version;
    f.teeth = upper->GetTeeth();
    f.attachments = {{"a1", 3, 1, 9999, ""}, {"b2", 0, 0, 5, ""}, {"c1", 33, 0, 5, ""}, {"f1", 4, 0, 3, MeshBlock()}};
    f.ipr = {{1, {{1, 3, 4, 0.2}}}, {3, {{3, 5, 6, 0.3}, {3, 6, 7, 0.1}}}};
    return f;
  }
  void Put(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next read. An existing file is truncated first.
    std::ofstream(folder + name, std::ios::binary) << bytes;
  }
  // A file that cannot be opened comes back as an empty string, so compare with known content
  // rather than with another Get alone.
  std::string Get(const std::string& name) {
    std::ifstream in(folder + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  PlanState State() {
    PlanState s;
    std::vector<NodeStru> nodes;
    upper->GetNodes(nodes);
    for (const NodeStru& n : nodes) {
      s.nodes.emplace_back(n.step, n.teeth.size());
      const auto t = n.teeth.find(upper->GetTeeth().front());
      if (t != n.teeth.end()) s.firstToothNodeMatrices.push_back(Elements(t->second.transform->GetMatrix()));
    }
    AttachmentInfoForUI info;
    upper->GetAttachmentInfoForUI(&info);
    for (const auto& e : info.items) s.attachments.push_back(e.name);
    // The entry in s.ipr is created inside the inner loop, so a stage whose list is empty leaves
    // no trace and equals a stage without a list.
    for (const auto& [stage, list] : *ipr.Getm_WholeIPRMap(kUpperArch))
      for (const IPRValueInfo& e : *list) s.ipr[stage].push_back(e.value);
    s.caps = data.GetSproutHatObject()->GetSproutHatCount(kUpperArch);
    s.currentStep = upper->GetCurrentStep();
    s.jaw = Elements(upper->GetArchTransform()->GetMatrix());
    return s;
  }

  // A member of this class is destroyed before those of PlanTest, which is why TearDown has to
  // drop the plan explicitly.
  SetIprFB ipr;
  std::string folder;
};

// The first save comes from a file built by the test, the second from the writer's own output.
// Equal bytes mean that nothing the writer stores is lost or altered by a read followed by new
// stages.
TEST_F(PlanFileTest, WrittenReadRegeneratedAndWrittenAgainGivesTheSameBytes) {
  Put("old_upper.rtp", Sample(12).Build());
  ASSERT_TRUE(upper->ReadTreatmentFromFile("old_upper.rtp", true));
  ASSERT_TRUE(upper->GenerateStages());
  ASSERT_GT(upper->GetStepNum(), 0);
  ASSERT_TRUE(upper->SaveTreatment("first", false, false));
  const std::string first = Get("first_upper.rtp");

  // Empties the plan so that the second save can draw on the first file and not on what is still
  // in memory.
  upper->ResetPlan();
  ASSERT_TRUE(upper->ReadTreatmentFromFile("first_upper.rtp", true));
  ASSERT_TRUE(upper->GenerateStages());
  ASSERT_TRUE(upper->SaveTreatment("second", false, false));
  EXPECT_EQ(Get("second_upper.rtp"), first);

  // Header, nodes, stage entries, ranges, attachments, IPR, cap block.
  const std::size_t T = upper->GetTeeth().size(), N = 2, S = upper->GetStepNum() + 1, U = T;
  // Each record takes 849 bytes, the last of them the mesh flag; the mesh follows f1 directly and
  // adds its own length.
  const std::size_t attachments = 2 * 849 + MeshBlock().size();  // a1 and f1; the rest were dropped
  // A count of 4 bytes, then 8 per stage and 20 per entry: 4 + 28 + 48 = 80 bytes for the sample's
  // two stages.
  const std::size_t iprBytes = 4 + (8 + 20 * 1) + (8 + 20 * 2);
  // S is one more than the step number because stage 0 is stored too. Any change to the layout
  // must change this sum, and the version gates of the reader with it.
  EXPECT_EQ(first.size(), 4 + 8 + 8 + 128 + 4 + 4 + N * (4 + 152 * T) + 4 + 4 + 136 * S * U + 8 * T + 4 + attachments +
                              4 + iprBytes + 4 + 4);
}

TEST_F(PlanFileTest, OlderVersionsReadWithTheirGates) {
  struct Row {
    int version;
    double posPace, degreePace;  // of every node tooth
    int pulledOut;               // of tooth 16
    // Not read back directly: the second read at the end of each row turns them into paces.
    double posLevel, degreeLevel;
    std::vector<std::string> attachments;
    std::map<int, std::vector<double>> ipr;
    int caps;
  };
  const std::vector<std::string> kept = {"a1", "f1"};
  const std::map<int, std::vector<double>> lists = {{1, {0.2}}, {3, {0.3, 0.1}}};
  // The rows stand on both sides of the gates: a version-1 file gives no pulled-out tooth, IPR
  // lists and attachments are expected in the rows from 8 on, and the cap in those from 11 on.
  const std::vector<Row> rows = {
      {1, 0.25, 3.0, 0, 0.0, 0.0, {}, {}, 0},      {2, 0.5, 3.0, 1, 1.0, 0.0, {}, {}, 0},
      {3, 0.5, 9.0, 1, 1.0, 2.0, {}, {}, 0},       {8, 0.5, 6.0, 1, 1.0, 2.0, kept, lists, 0},
      {11, 0.5, 6.0, 1, 1.0, 2.0, kept, lists, 1}, {12, 0.5, 6.0, 1, 1.0, 2.0, kept, lists, 1},
  };
  SproutHatObject* caps = data.GetSproutHatObject();
  // The cap is made once through the real object and saved to a string, so the files carry a block
  // in the writer's own format.
  ASSERT_TRUE(caps->AddSproutHat(7, {7}));
  std::ostringstream capBlock(std::ios::binary);
  caps->SaveSproutHat(kUpperArch, capBlock);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.version);
    // Without this a cap left from the row before would be counted as if the file had brought it.
    caps->ClearArchSproutHat(kUpperArch);
    upper->ResetPlan();
    // Lists the file must replace (or, before version 8, clear).
    ipr.SetSingleStepIPRList(7, new std::list<IPRValueInfo>{{7, 2, 3, 0.9}}, kUpperArch);
    OldPlanFile f = Sample(r.version);
    // f1 carries a mesh in the version-12 row alone; in the older rows with attachments it must
    // still come back by name.
    if (r.version < 12)
      for (OldAttachment& a : f.attachments) a.mesh.clear();
    f.caps = capBlock.str();
    Put("v_upper.rtp", f.Build());
    ASSERT_TRUE(upper->ReadTreatmentFromFile("v_upper.rtp", true));
    std::vector<NodeStru> nodes;
    upper->GetNodes(nodes);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[1].step, 4);
    for (const auto& [id, tooth] : nodes[1].teeth) {
      EXPECT_DOUBLE_EQ(tooth.posPace, r.posPace) << id;
      EXPECT_DOUBLE_EQ(tooth.degreePace, r.degreePace) << id;
      EXPECT_EQ(tooth.isPullOut, id == 16 ? r.pulledOut : 0) << id;
    }
    EXPECT_NEAR(Placed(nodes[1].teeth.at(upper->GetTeeth().front()).transform->GetMatrix(), CVector3d())[0], 0.5,
                1e-12);
    const PlanState s = State();
    EXPECT_EQ(s.attachments, r.version >= 4 ? kept : std::vector<std::string>{});
    EXPECT_EQ(s.ipr, r.ipr);
    EXPECT_EQ(s.caps, r.caps);
    // A read brings nodes but generates no stages, so no stage is current yet.
    EXPECT_EQ(s.currentStep, -1);
    EXPECT_EQ(s.jaw[3], r.version >= 7 ? 1.0 : 0.0);
    // The levels show in the paces of a version-1 file read next.
    OldPlanFile v1 = Sample(1);
    Put("v1_upper.rtp", v1.Build());
    ASSERT_TRUE(upper->ReadTreatmentFromFile("v1_upper.rtp", true));
    nodes.clear();
    upper->GetNodes(nodes);
    const ToothNodeInfo& any = nodes[0].teeth.begin()->second;
    // A pace is the level plus one times the base pace. After the version-3 row the levels are 1
    // and 2, giving 2 * 0.25 = 0.5 and 3 * 3.0 = 9.0.
    EXPECT_DOUBLE_EQ(any.posPace, (r.posLevel + 1) * 0.25);
    EXPECT_DOUBLE_EQ(any.degreePace, (r.degreeLevel + 1) * 3.0);
  }
}

TEST_F(PlanFileTest, OnlyF1CarriesAMeshAndItsMeshReadsBack) {
  OldPlanFile f = Sample(12);
  f.attachments = {{"a1", 3, 0, 9999, ""}, {"f1", 4, 0, 3, MeshBlock()}};
  Put("m_upper.rtp", f.Build());
  ASSERT_TRUE(upper->ReadTreatmentFromFile("m_upper.rtp", true));
  ASSERT_TRUE(upper->GenerateStages());
  ASSERT_TRUE(upper->SaveTreatment("m2", false, false));
  // The written file holds the mesh once, right behind the f1 record's flag.
  const std::string written = Get("m2_upper.rtp");
  const std::string mesh = MeshBlock();
  const std::size_t at = written.find(mesh);
  // Must stop the test here: with npos the index in the next check would lie outside the string.
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(written[at - 1], '\1');
  EXPECT_EQ(written.find(mesh, at + 1), std::string::npos);
  // The name field is 500 bytes, "a1" and 498 zeros, which makes the search match the record and
  // not a stray pair of letters. From the record's start the flag is 848 bytes on, the last of
  // 849.
  const std::size_t a1Flag = written.find(std::string("a1") + std::string(498, '\0')) + 849 - 1;
  EXPECT_EQ(written[a1Flag], '\0');
}

TEST_F(PlanFileTest, DamageOfAnyKindLeavesThePlanItsIprAndItsCapsAsTheyWere) {
  // A plan of its own first, with caps and IPR lists.
  SproutHatObject* caps = data.GetSproutHatObject();
  ASSERT_TRUE(caps->AddSproutHat(7, {7}));
  std::ostringstream capBlock(std::ios::binary);
  caps->SaveSproutHat(kUpperArch, capBlock);
  OldPlanFile good = Sample(12);
  good.caps = capBlock.str();
  Put("good_upper.rtp", good.Build());
  ASSERT_TRUE(upper->ReadTreatmentFromFile("good_upper.rtp", true));
  ASSERT_TRUE(upper->GenerateStages());
  // A successful read leaves the current step at -1, so standing at stage 2 makes a reset by a
  // refused read visible.
  upper->RecoveryStage(2, nullptr);
  const PlanState before = State();
  // These three make sure there is something to lose; with empty lists and no caps the comparison
  // could not notice that they were cleared.
  ASSERT_FALSE(before.attachments.empty());
  ASSERT_FALSE(before.ipr.empty());
  ASSERT_EQ(before.caps, 1);

  // Build records the byte offset of each named field here, so that single fields can be
  // overwritten below.
  std::map<std::string, std::size_t> at;
  OldPlanFile other = Sample(12);
  other.caps = capBlock.str();
  const std::string bytes = other.Build(&at);
  std::vector<std::pair<std::string, std::string>> rows;
  // Every length from 0 to 255 is tried, which cuts the header at each byte.
  for (std::size_t cut = 0; cut < std::min<std::size_t>(256, bytes.size()); ++cut)
    rows.emplace_back("cut " + std::to_string(cut), bytes.substr(0, cut));
  // Steps of 97 move the cut by one byte against an 8-byte grid (256, 353 and 450 leave 0, 1 and
  // 2), so values are cut at varying places without trying each length.
  for (std::size_t cut = 256; cut < bytes.size(); cut += 97)
    rows.emplace_back("cut " + std::to_string(cut), bytes.substr(0, cut));
  rows.emplace_back("cut before the last byte", bytes.substr(0, bytes.size() - 1));
  // The fixed seed gives the same noise on every run, so a failing row can be repeated by its
  // number.
  std::mt19937 random(7);
  for (int k = 0; k < 20; ++k) {
    std::string noise(1 + random() % 4000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    // The length is given because the literal contains zero bytes. Noise shorter than four bytes
    // grows to four, as replace clamps the count.
    noise.replace(0, 4, std::string("\x0c\0\0\0", 4));  // a valid version, to reach the counts
    rows.emplace_back("random " + std::to_string(k), noise);
  }
  // Each count is set to the largest 32-bit value and to a negative one. The replacement has the
  // same four bytes, so all later offsets stay right and the count is the sole damage.
  for (const std::string field : {"N", "T", "S", "U", "A", "M", "n"})
    for (std::int32_t value : {std::int32_t(0x7fffffff), std::int32_t(-1)}) {
      std::string damaged = bytes;
      Bytes b;
      b.Int(value);
      damaged.replace(at.at(field), 4, b.data);
      rows.emplace_back(field + " = " + std::to_string(value), damaged);
    }
  std::string foreign = bytes;
  foreign.replace(at.at("mesh"), 4, "PLY ");
  rows.emplace_back("an f1 mesh without the library's magic", foreign);
  rows.emplace_back("version 0", Bytes().Int(0).data);
  // The body behind the number is intact, so the version alone must cause the refusal.
  rows.emplace_back("version 13", std::string(Bytes().Int(13).data) + bytes.substr(4));

  // The state is not restored between rows: once one row changes the plan, the rows after it fail
  // as well. Look at the first failure.
  for (const auto& [what, file] : rows) {
    Put("bad_upper.rtp", file);
    EXPECT_FALSE(upper->ReadTreatmentFromFile("bad_upper.rtp", true)) << what;
    EXPECT_TRUE(State() == before) << what;
  }
}

// A file larger than any plan a case makes is refused unread, even when its
// plan would parse (what follows a plan is never looked at); up to the bound
// it opens.
TEST_F(PlanFileTest, AFileLargerThanAnyPlanIsRefusedAndChangesNothing) {
  const std::string plan = Sample(12).Build();
  const PlanState before = State();
  struct Row {
    std::uintmax_t size;
    bool opens;
  };
  // The refused size has to come first, since the file that opens changes the plan and the
  // comparison with the earlier state would no longer hold.
  for (const Row& row :
       {Row{TreatmentPlanObject::kMaxPlanFileBytes + 1, false}, Row{TreatmentPlanObject::kMaxPlanFileBytes, true}}) {
    SCOPED_TRACE(row.size);
    Put("padded_upper.rtp", plan);
    fs::resize_file(folder + "padded_upper.rtp", row.size);  // sparse: zeros after the plan
    EXPECT_EQ(upper->ReadTreatmentFromFile("padded_upper.rtp", true), row.opens);
    // Listing the install stages from a file must respect the same size bound as a full read.
    EXPECT_EQ(upper->GetAttachmentInstallStep("padded_upper.rtp").empty(), !row.opens);
    if (!row.opens) EXPECT_TRUE(State() == before);
  }
  EXPECT_GT(upper->GetNodeNum(), 0);
}

TEST_F(PlanFileTest, AnIprListTheBlockRefusesIsNotKeptNorLeaked) {
  // Found by the fuzzer: a stage the IPR block does not take (negative).
  OldPlanFile f = Sample(12);
  // The read as a whole still succeeds: the list at stage -1 is dropped and the one at stage 2
  // arrives.
  f.ipr = {{-1, {{1, 3, 4, 0.2}}}, {2, {{2, 5, 6, 0.3}}}};
  Put("neg_upper.rtp", f.Build());
  ASSERT_TRUE(upper->ReadTreatmentFromFile("neg_upper.rtp", true));
  EXPECT_EQ(State().ipr, (std::map<int, std::vector<double>>{{2, {0.3}}}));
}

TEST_F(PlanFileTest, NamesThatAreNoBaseNamesAreNeverRead) {
  Put("good_upper.rtp", Sample(12).Build());
  fs::create_directories(folder + "sub");
  // A valid plan that really exists at this path, so its refusal comes from the name and not from
  // a missing or damaged file.
  Put("sub/x_upper.rtp", Sample(12).Build());
  for (const std::string name : {"../Treatment/good_upper.rtp", "sub/x_upper.rtp", "", "..", "a\nb"})
    EXPECT_FALSE(upper->ReadTreatmentFromFile(name, true)) << name;
  EXPECT_TRUE(upper->ReadTreatmentFromFile("good_upper.rtp", true));
}

TEST_F(PlanFileTest, APlanWithoutStagesWritesNothingAndKeepsTheOldFile) {
  upper->AddNode();
  ASSERT_EQ(upper->GetStepNum(), 0);
  // Any write, even a truncation, would change this marker text.
  Put("keep_upper.rtp", "old");
  EXPECT_FALSE(upper->SaveTreatment("keep", false, false));
  EXPECT_EQ(Get("keep_upper.rtp"), "old");
  // Clears the stored name too, so that neither the argument nor the plan supplies one.
  upper->SetTreatmentName("");
  EXPECT_FALSE(upper->SaveTreatment("", false, false));  // no name at all
}

TEST_F(PlanFileTest, ASaveIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
  Put("ro_upper.rtp", Sample(12).Build());
  ASSERT_TRUE(upper->ReadTreatmentFromFile("ro_upper.rtp", true));
  ASSERT_TRUE(upper->GenerateStages());
  Put("keep_upper.rtp", "old");
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  // Some users, such as root, can write despite the permissions; the probe finds this out by
  // trying.
  const bool writable = std::ofstream(folder + "probe").is_open();
  if (writable) {
    // Restored before the skip, which returns from the test at once, so that the folder can be
    // cleaned up.
    fs::permissions(folder, fs::perms::owner_all);
    GTEST_SKIP() << "this user writes into read-only folders";
  }
  // An EXPECT and not an ASSERT, so the permissions are restored even when the check fails.
  EXPECT_FALSE(upper->SaveTreatment("keep", false, false));
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(Get("keep_upper.rtp"), "old");
}

TEST_F(PlanFileTest, InstallStagesFromMemoryAndFromAFile) {
  OldPlanFile f = Sample(12);
  f.attachments = {{"g3", 3, 2, 9999, ""}};
  // A longer movement, so that the generated plan reaches past stage 2, where g3 is installed.
  f.shift = 2.5;
  Put("g_upper.rtp", f.Build());
  ASSERT_TRUE(upper->ReadTreatmentFromFile("g_upper.rtp", true));
  upper->SetTreatmentName("g");
  ASSERT_TRUE(upper->GenerateStages());
  ASSERT_GT(upper->GetStepNum(), 2);
  // An empty name asks for the plan in memory; the next line passes the plan's own name and
  // expects the same answer.
  EXPECT_EQ(upper->GetAttachmentInstallStep(""), std::vector<int>{2});
  EXPECT_EQ(upper->GetAttachmentInstallStep("g"), std::vector<int>{2});
  const PlanState before = State();
  fs::copy_file(folder + "g_upper.rtp", folder + "g_commit_upper.rtp");
  // The same bytes under another name are listed from the file, and that listing leaves out g3,
  // which the plan in memory reports.
  EXPECT_TRUE(upper->GetAttachmentInstallStep("g_commit_upper.rtp").empty());
  // A kind that the file listing keeps.
  f.attachments = {{"a1", 3, 1, 9999, ""}};
  Put("a_commit_upper.rtp", f.Build());
  EXPECT_EQ(upper->GetAttachmentInstallStep("a_commit_upper.rtp"), std::vector<int>{1});
  // Listing from a file must not load it into the open plan.
  EXPECT_TRUE(State() == before);
}

}  // namespace
}  // namespace plan_test
