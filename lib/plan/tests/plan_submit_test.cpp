// A plan made ready for the server: the submission files next to the plan
// files, the gum of every stage, and the listings the upload uses.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <vector>

#include <openctm.h>
#include <vtkActor.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include "anatomy/GingivaFB.h"
#include "anatomy/GingivaObject.h"
#include "attachment/SetIprFB.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "movement/MoveToothFB.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanObject.h"
#include "tests/support/BlockScene.h"
#include "tests/support/CtmFile.h"
#include "tests/support/SyntheticCase.h"
#include "plan/tests/PlanOutputFixture.h"

namespace {

namespace fs = std::filesystem;

// Reads the little-endian fields of a file in order.
class FieldReader {
 public:
  // Loads the whole file at once. A file that cannot be opened leaves no bytes, so the first read
  // reports the failure.
  explicit FieldReader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    m_bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  int Int() { return Take<std::int32_t>(); }
  double Double() { return Take<double>(); }
  // Returned as an int so that a failed check prints a number and not a character.
  int Byte() { return Take<std::uint8_t>(); }
  bool AtEnd() const { return m_at == m_bytes.size(); }
  std::size_t Size() const { return m_bytes.size(); }

 private:
  template <class T>
  T Take() {
    T v{};
    // A read past the end fails the test, returns zero and leaves the position alone, so a short
    // file cannot lead to reading outside the buffer.
    if (m_at + sizeof v > m_bytes.size()) {
      ADD_FAILURE() << "read past the end at " << m_at;
      return v;
    }
    // Copied rather than cast, because the fields are packed: after a single byte the next int
    // starts at an address that need not be aligned.
    std::memcpy(&v, m_bytes.data() + m_at, sizeof v);
    m_at += sizeof v;
    return v;
  }
  std::string m_bytes;
  std::size_t m_at = 0;
};

// The first vertex of an OpenCTM file.
bool FirstCtmVertex(const std::string& path, double out[3]) {
  CTMcontext context = ctmNewContext(CTM_IMPORT);
  ctmLoad(context, path.c_str());
  const bool ok = ctmGetError(context) == CTM_NONE && ctmGetInteger(context, CTM_VERTEX_COUNT) > 0;
  if (ok) {
    const CTMfloat* v = ctmGetFloatArray(context, CTM_VERTICES);
    // The array belongs to the context, so the values are copied out before the context is freed.
    // It is freed on the failing path too.
    for (int k = 0; k < 3; ++k) out[k] = v[k];
  }
  ctmFreeContext(context);
  return ok;
}

TEST_F(PlanOutputTest, ASubmissionWritesEveryFileAndTheGumOfEveryStage) {
  MakeSubmittablePlan();
  const std::string gumFolder = folder + "treatmentplan0/";
  fs::create_directories(gumFolder);
  // A gum file numbered past the plan's last stage, as a longer plan would leave behind. The
  // submission has to remove it, or it would be listed with the new ones.
  const std::string stale = "Upper_gum_" + std::to_string(upperStages + 3) + ".ctm";
  std::ofstream(gumFolder + stale) << "stale";
  ASSERT_FALSE(gum->GetIsFBOpened());

  int up = -1, low = -1;
  ASSERT_TRUE(block->SaveTreatmentForSubmit("plan1", up, low));
  EXPECT_EQ(up, upperStages);
  EXPECT_EQ(low, lowerStages);
  EXPECT_FALSE(gum->GetIsFBOpened());  // closed again as it was
  for (const char* jaw : {"_upper", "_lower"})
    for (const char* ext : {".rtp", "_TreatmentInfo.ms", "_TreatmentInfo.stp"})
      EXPECT_TRUE(fs::is_regular_file(folder + "treatmentplan0" + jaw + ext)) << jaw << ext;
  EXPECT_FALSE(fs::exists(gumFolder + stale));

  std::vector<std::string> gums;
  block->GetTreatmentGumFilesList("plan1", gums);
  // Each jaw has a file for stage 0 as well, hence the + 1 for each.
  EXPECT_EQ(gums.size(), static_cast<std::size_t>(upperStages + 1 + lowerStages + 1));
  // Each stage's file holds the gum of that stage; the last carries the jaw move.
  gum->OpenFunctionBlock();
  // The start, the middle and the end are enough to show that the files differ by stage and are
  // not one gum written many times.
  for (int stage : {0, upperStages / 2, upperStages}) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    // Brings the scene to the stage, so that the gum on show can be compared with the one in the
    // file.
    block->RecoveryStage(kUpperArch, stage, false);
    char name[32];
    std::snprintf(name, sizeof name, "Upper_gum_%02d.ctm", stage);
    int vertices = 0, triangles = 0;
    ASSERT_TRUE(molvra::test::ReadCtmCounts(gumFolder + name, vertices, triangles));
    EXPECT_EQ(vertices, ShownGum(kUpperArch)->GetNumberOfPoints());
    double first[3], shown[3];
    ASSERT_TRUE(FirstCtmVertex(gumFolder + name, first));
    ShownGum(kUpperArch)->GetPoint(0, shown);
    // The jaw move is 2 along z and is put only into the last file. The shown gum does not have
    // it, so it is added here; x stays the same. The file holds floats, hence the wide tolerance.
    EXPECT_NEAR(first[2], shown[2] + (stage == upperStages ? 2.0 : 0.0), 1e-4);
    EXPECT_NEAR(first[0], shown[0], 1e-4);
  }
  // Goes one stage past the end to show that no extra file is written.
  for (int stage = 0; stage <= lowerStages + 1; ++stage) {
    char name[32];
    std::snprintf(name, sizeof name, "Lower_gum_%02d.ctm", stage);
    EXPECT_EQ(fs::is_regular_file(gumFolder + name), stage <= lowerStages) << name;
  }
}

// Both gums made, then tooth 26's gum line sunk 30 mm down its long axis:
// no lower gum can be rebuilt, and the gum still shown is the older one. None of the lower gums
// is written, and the submission is refused; the upper gums are written.
TEST_F(PlanOutputTest, AStageWhoseGumCannotBeRebuiltIsNotSubmittedWithAnOlderGum) {
  MakeSubmittablePlan();
  scene.manager.OpenFunctionBlcok(FB_GINGIVA);  // both gums made
  // There has to be an older lower gum, or the test could not tell a refusal from having nothing
  // to write.
  ASSERT_GT(ShownGum(kLowerArch)->GetNumberOfCells(), 0);
  ToothObject* sunk = mouth->GetToothObject(26);
  // The axis is brought to unit length first, so that the shift is exactly 30 long.
  const CVector3d down = sunk->GetCoordinateSystem()->GetAxis3().UnitVector() * -30.0;
  vtkPoints* loop = sunk->GetGumCreationPolyData()->GetPoints();
  for (vtkIdType i = 0; i < loop->GetNumberOfPoints(); ++i)
    loop->SetPoint(i, (CVector3d(loop->GetPoint(i)) + down).Data());
  // SetPoint does not mark the points as changed; without this call anything that goes by their
  // modification time would keep using the old line.
  loop->Modified();
  int up = -1, low = -1;
  ::testing::internal::CaptureStderr();
  // Standard error is captured around the call and dropped, to keep messages of the expected
  // failure out of the test log.
  EXPECT_FALSE(block->SaveTreatmentForSubmit("plan1", up, low));
  ::testing::internal::GetCapturedStderr();
  const std::string gumFolder = folder + "treatmentplan0/";
  // Runs to the longer of the two jaws, so that every stage of both is looked at, and upper files
  // past the last upper stage would be noticed.
  for (int stage = 0; stage <= std::max(upperStages, lowerStages); ++stage) {
    char upper[32], lower[32];
    std::snprintf(upper, sizeof upper, "Upper_gum_%02d.ctm", stage);
    std::snprintf(lower, sizeof lower, "Lower_gum_%02d.ctm", stage);
    EXPECT_EQ(fs::is_regular_file(gumFolder + upper), stage <= upperStages) << upper;
    EXPECT_FALSE(fs::exists(gumFolder + lower)) << lower;
  }
}

// An upper-only plan submitted while the lower jaw holds another plan: the
// submission is that plan's alone, with no lower stages and none of the
// other plan's files.
TEST_F(PlanOutputTest, AnUpperOnlyPlanIsSubmittedWithoutTheOtherPlanOfTheLowerJaw) {
  Make(kUpperArch, "upper only", 8, 3.0);
  ASSERT_TRUE(block->SaveTreatment(kUpperArch, "", false, false));
  Make(kLowerArch, "other", 24, 1.0);
  ASSERT_TRUE(block->SaveTreatment(kLowerArch, "", false, false));
  // Files are named after the treatment name the plan holds once saved, not after the name it was
  // made with, so both are read back here.
  const std::string upperFile = block->GetTreatmentPlanObject(kUpperArch)->GetTreatmentName();
  const std::string lowerFile = block->GetTreatmentPlanObject(kLowerArch)->GetTreatmentName();
  // With one shared name the checks below could not tell whose files they find.
  ASSERT_NE(upperFile, lowerFile);

  int up = -1, low = -1;
  ASSERT_TRUE(block->SaveTreatmentForSubmit("upper only", up, low));
  EXPECT_GT(up, 0);
  // The lower count is set to 0, not left at -1: the caller learns that the plan has no lower
  // stages.
  EXPECT_EQ(low, 0);
  EXPECT_TRUE(fs::is_regular_file(folder + upperFile + "_upper_TreatmentInfo.ms"));
  for (const char* ext : {"_lower_TreatmentInfo.ms", "_lower_TreatmentInfo.stp"}) {
    EXPECT_FALSE(fs::exists(folder + lowerFile + ext)) << ext;
    EXPECT_FALSE(fs::exists(folder + upperFile + ext)) << ext;
  }
}

TEST_F(PlanOutputTest, AnUnknownNameOrAnUnwritableGumFolderGivesFalse) {
  MakeSubmittablePlan();
  // A count no plan can have, so a write to either variable would show.
  int up = -7, low = -7;
  // An unknown name is turned down before anything is touched: neither the counts nor the disk.
  EXPECT_FALSE(block->SaveTreatmentForSubmit("no such plan", up, low));
  EXPECT_EQ(up, -7);
  EXPECT_EQ(low, -7);
  EXPECT_FALSE(fs::exists(folder + "treatmentplan0_upper_TreatmentInfo.ms"));

  // A file where the gum folder must go: the gum cannot be written.
  std::ofstream(folder + "treatmentplan0") << "in the way";
  // Here the plan is found, so the counts are already set when writing the gum fails. Callers must
  // go by the return value and not by the counts.
  EXPECT_FALSE(block->SaveTreatmentForSubmit("plan1", up, low));
  EXPECT_EQ(up, upperStages);
  EXPECT_TRUE(block->GetIsSaveTreatmentFile(kUpperArch));  // still to be saved
}

// The summary file, read field by field against its layout.
TEST_F(PlanOutputTest, TheSummaryFileFollowsItsLayout) {
  Make(kLowerArch, "plan1", 24, 1.0);
  TreatmentPlanObject* lower = block->GetTreatmentPlanObject(kLowerArch);
  const int stages = lower->GetStepNum();
  // Kept different from the number of stages, so that the two neighbouring fields cannot be
  // mistaken for each other.
  lower->SetMaxStepNum(stages + 2);
  // Depths only at a stage past the submitted ones.
  TreatmentDepthInfo depths;
  depths[stages + 5][24][3] = -0.2;
  lower->SetDepthInfo(depths);
  // One tooth that exists but is pulled out and one that does not exist: the file treats them
  // differently in the first block and alike in the later ones.
  const ToothID pulled = 25, missing = 17;  // the case has no tooth 17
  ASSERT_EQ(mouth->GetToothObject(missing), nullptr);
  mouth->GetToothObject(pulled)->SetIsPullOut(true);
  // Eight different numbers, because the file stores them in another order than the struct. They
  // are text here and doubles in the file, as 8.5 shows.
  BoltonInfo bolton;
  bolton.upperAnteriorWidth = "1";
  bolton.lowerAnteriorWidth = "2";
  bolton.anteriorRatio = "3";
  bolton.upperFullWidth = "4";
  bolton.lowerFullWidth = "5";
  bolton.fullRatio = "6";
  bolton.upperCrowding = "7";
  bolton.lowerCrowding = "8.5";
  mouth->SetBoltonInfo(bolton);
  ASSERT_TRUE(lower->SaveAdditionalInfoToSTP("x_lower"));

  FieldReader r(folder + "x_lower_TreatmentInfo.stp");
  EXPECT_EQ(r.Int(), 4);
  EXPECT_EQ(r.Int(), stages);
  EXPECT_EQ(r.Int(), stages + 2);
  EXPECT_EQ(r.Int(), 0);  // identity jaw: no move stage follows
  EXPECT_EQ(r.Int(), 0);  // no depth in 0 ... L
  // All sixteen lower places have a record, absent teeth too. An assertion, since with another
  // count the reads below would no longer line up.
  ASSERT_EQ(r.Int(), 16);
  for (ToothID t = 17; t <= 32; ++t) {
    SCOPED_TRACE("tooth " + std::to_string(t));
    ToothObject* tooth = mouth->GetToothObject(t);
    EXPECT_EQ(r.Int(), t);
    EXPECT_EQ(r.Int(), tooth ? 1 : 0);
    EXPECT_EQ(r.Int(), t == pulled ? 1 : 0);
    const double width = r.Double();
    if (!tooth) EXPECT_EQ(width, 0.0);
    // The flags run from stage 0 to the last, stages + 1 of them, and are written even for a
    // missing or pulled-out tooth, as zeros.
    for (int s = 0; s <= stages; ++s) {
      const bool moving = tooth && t != pulled && lower->IsToothMovingAtStep(t, s);
      EXPECT_EQ(r.Int(), moving ? 1 : 0) << s;
    }
  }
  for (ToothID t = 17; t <= 32; ++t) {
    const bool present = mouth->GetToothObject(t) && t != pulled;
    // This byte decides whether a record follows. A wrong one would shift every later field, so
    // the test stops here.
    ASSERT_EQ(r.Byte(), present ? 1 : 0) << t;
    if (!present) continue;
    EXPECT_EQ(r.Int(), t);
    EXPECT_EQ(r.Int(), ToothIDToFDI(t));
    // The values are not checked, but they have to be read to reach the next record.
    for (int k = 0; k < 16; ++k) r.Double();
  }
  const int collisions = r.Int();
  for (int k = 0; k < collisions; ++k) {
    // The comma operator runs the four reads from left to right; each entry is four ints and a
    // double.
    r.Int(), r.Int(), r.Int(), r.Int();
    r.Double();
  }
  for (ToothID t = 17; t <= 32; ++t) {
    const bool present = mouth->GetToothObject(t) && t != pulled;
    ASSERT_EQ(r.Byte(), present ? 1 : 0) << t;
    if (!present) continue;
    EXPECT_EQ(r.Int(), t);
    EXPECT_EQ(r.Int(), ToothIDToFDI(t));
    for (int k = 0; k < 6; ++k) r.Double();
  }
  // Upper and lower crowding, anterior and full ratio, then the anterior and full widths, first
  // upper and then lower.
  for (double expected : {7.0, 8.5, 3.0, 6.0, 1.0, 4.0, 2.0, 5.0}) EXPECT_EQ(r.Double(), expected);
  // Nothing may follow the last field; this also proves that the counts read above matched what
  // was written.
  EXPECT_TRUE(r.AtEnd());

  // A moved jaw, and depths inside 0 ... L: the move stage and the table.
  vtkNew<vtkTransform> jaw;
  jaw->Translate(1, 0, 0);
  lower->SetArchTransform(jaw);
  depths[1][24][7] = -0.3;
  depths[1][24][8] = 0.4;  // apart: not written
  lower->SetDepthInfo(depths);
  ASSERT_TRUE(lower->SaveAdditionalInfoToSTP("x_lower"));
  FieldReader d(folder + "x_lower_TreatmentInfo.stp");
  d.Int(), d.Int(), d.Int();
  // With a moved jaw the flag is followed by one more int, the stage of the move, which is the
  // last stage. The first file had no such field, so a reader must go by the flag.
  EXPECT_EQ(d.Int(), 1);
  EXPECT_EQ(d.Int(), stages);
  EXPECT_EQ(d.Int(), 1);
  // The table runs to the raised maximum, stages + 2, and not just to the last stage.
  for (int s = 0; s <= stages + 2; ++s) {
    EXPECT_EQ(d.Int(), s);
    const int held = d.Int();
    EXPECT_EQ(held, s == 1 ? 1 : 0);
    // A stage without depths is only its number and a zero, with no tooth records.
    if (!held) continue;
    for (ToothID t = 17; t <= 32; ++t) {
      EXPECT_EQ(d.Int(), t);
      const int n = d.Int();
      // A stage with depths lists all sixteen teeth, most with a count of 0. Tooth 24 has two
      // depths set but counts one, since only the negative one is written.
      EXPECT_EQ(n, t == 24 ? 1 : 0);
      for (int k = 0; k < n; ++k) {
        EXPECT_EQ(d.Int(), 7);
        EXPECT_EQ(d.Double(), -0.3);
      }
    }
  }
  // The table ends where the tooth block begins, so reading its count of 16 shows that the table
  // had the expected length.
  EXPECT_EQ(d.Int(), 16);
}

// The summary's jaw flag: a round-off left by moving the jaw and back is no
// jaw move for the reader of the file.
TEST_F(PlanOutputTest, TheSummaryFileTakesAJawMovedAndBackForUnmoved) {
  Make(kLowerArch, "plan1", 24, 1.0);
  TreatmentPlanObject* lower = block->GetTreatmentPlanObject(kLowerArch);
  // The limit lies somewhere between the two shifts: 1e-9 counts as unmoved, 0.1 as moved.
  for (const auto& [shift, flag] : {std::pair<double, int>{1e-9, 0}, {0.1, 1}}) {
    SCOPED_TRACE(shift);
    vtkNew<vtkTransform> jaw;
    jaw->Translate(shift, shift, 0);
    lower->SetArchTransform(jaw);
    ASSERT_TRUE(lower->SaveAdditionalInfoToSTP("x_lower"));
    FieldReader r(folder + "x_lower_TreatmentInfo.stp");
    r.Int(), r.Int(), r.Int();
    EXPECT_EQ(r.Int(), flag);
  }
}

TEST_F(PlanOutputTest, TheAttachmentFileHoldsTheStageCountAndTheIprBlock) {
  Make(kUpperArch, "plan1", 8, 1.0);
  TreatmentPlanObject* upper = block->GetTreatmentPlanObject(kUpperArch);
  IPRStepMap* steps = ipr->Getm_WholeIPRMap(kUpperArch);
  ASSERT_NE(steps, nullptr);
  // The map holds the bare pointer, and the list is read again after the save, so it has to
  // outlive the call.
  auto* list = new std::list<IPRValueInfo>{{2, 7, 8, 0.2}, {2, 8, 9, 0.3}};
  (*steps)[2] = list;
  ASSERT_TRUE(upper->SaveAdditionalInfoToMS("x_upper"));
  FieldReader r(folder + "x_upper_TreatmentInfo.ms");
  // Three ints, the number of stages with IPR, then for the one stage its number and its entry
  // count, then two entries of 20 bytes: three ints and a double without padding. Together 64
  // bytes.
  EXPECT_EQ(r.Size(), 12u + 4u + 8u + 2u * 20u);  // no attachments
  EXPECT_EQ(r.Int(), 1);
  EXPECT_EQ(r.Int(), upper->GetStepNum());
  EXPECT_EQ(r.Int(), 0);
  EXPECT_EQ(r.Int(), 1);
  EXPECT_EQ(r.Int(), 2);
  EXPECT_EQ(r.Int(), 2);
  for (const IPRValueInfo& v : *list) {
    EXPECT_EQ(r.Int(), v.step);
    EXPECT_EQ(r.Int(), v.toothId);
    EXPECT_EQ(r.Int(), v.neighbourToothId);
    EXPECT_EQ(r.Double(), v.value);
  }
  EXPECT_TRUE(r.AtEnd());
}

TEST_F(PlanOutputTest, TheListingsTakeOnlyThePlansOwnFiles) {
  fs::create_directories(folder + "treatmentplan1");
  // The first two belong to plan 1. The others share only part of the name: "treatmentplan10"
  // begins the same way, and the commit file has a word in between.
  for (const char* name : {"treatmentplan1_upper.rtp", "treatmentplan1_upper_TreatmentInfo.stp",
                           "treatmentplan10_upper.rtp", "treatmentplan1_commit_upper.rtp", "other.rtp"})
    std::ofstream(folder + name) << "x";
  for (const char* name : {"Upper_gum_00.ctm", "Upper_gum_01.ctm", "notes.txt"})
    std::ofstream(folder + "treatmentplan1/" + name) << "x";
  // Its name would fit plan 1, but it is a link, and links are not listed.
  fs::create_symlink(folder + "other.rtp", folder + "treatmentplan1_lower.rtp");
  // The key names are spelled the way the loader reads them, so they must not be tidied up here
  // alone.
  std::ofstream(folder + "fileList.json")
      << R"({"TreatmentNameToFileName":[{"treatmnetName":"a","treatmnetFileName":"treatmentplan1"},)"
      << R"({"treatmnetName":"b","treatmnetFileName":"treatmentplan10"}]})";
  block->LoadTreatmentNameToFileNameReferenceTable();

  // Directory order is not defined, so names are sorted before they are compared.
  auto names = [](const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const std::string& p : paths) out.push_back(fs::path(p).filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  std::vector<std::string> files;
  block->GetTreatmentFilesList("a", files);
  EXPECT_EQ(names(files),
            (std::vector<std::string>{"treatmentplan1_upper.rtp", "treatmentplan1_upper_TreatmentInfo.stp"}));
  // The folder ends in a slash, so its parent_path is the folder itself without the slash, the
  // same form a file's parent has.
  for (const std::string& p : files) EXPECT_EQ(fs::path(p).parent_path(), fs::path(folder).parent_path());
  std::vector<std::string> gums;
  block->GetTreatmentGumFilesList("a", gums);
  EXPECT_EQ(names(gums), (std::vector<std::string>{"Upper_gum_00.ctm", "Upper_gum_01.ctm"}));

  // For an unknown name the caller's list is neither cleared nor added to.
  std::vector<std::string> untouched{"kept"};
  block->GetTreatmentFilesList("unknown", untouched);
  block->GetTreatmentGumFilesList("unknown", untouched);
  EXPECT_EQ(untouched, std::vector<std::string>{"kept"});
}

}  // namespace
