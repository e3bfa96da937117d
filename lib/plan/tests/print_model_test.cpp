// Printable stage models: which files a range writes, their names and bytes,
// the folder kept inside the chosen one, the progress and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

#include <QDate>
#include <vtkCellPicker.h>

#include "core/MolvraData.h"
#include "core/Subject.h"
#include "plan/PrintModelFB.h"
#include "plan/PrintTagObject.h"
#include "anatomy/GingivaObject.h"
#include "plan/tests/PlanOutputFixture.h"
#include "plan/tests/StlReadBack.h"
#include "anatomy/ArchSproutHatObject.h"
#include "anatomy/SproutHatObject.h"
#include "core/ArchObject.h"
#include "tests/support/StandardToothFolder.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"

namespace {

namespace fs = std::filesystem;

class ProgressLog : public Observer {
 public:
  void Update(const SubjectContent& content, void* payload) override {
    if (content == SC_PROGRESS && payload) messages.push_back(*static_cast<ProgressInfo*>(payload));
  }
  std::vector<ProgressInfo> messages;
};

class PrintModelTest : public PlanOutputTest {
 protected:
  void SetUp() override {
    PlanOutputTest::SetUp();
    print = scene.Register(new PrintModelFB);
    print->InitFunctionBlock();
    print->OpenFunctionBlock();
    print->AddObserver(&progress);
    scene.data.SetPatientNameAcronym("ABCD");
    scene.data.SetCaseAliasId("123456");
    scene.data.SetNumberOfCaseDesigns(2);
    Make(kUpperArch, "p", 8, 1.0);
    Make(kLowerArch, "p", 24, 1.0);
    scene.manager.OpenFunctionBlcok(FB_GINGIVA);
    dir = molvra::test::MakeTempDir("print_out");
  }
  void TearDown() override {
    print->RemoveObserver(&progress);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string Folder(const std::string& base = "ABC123456-2") const {
    return dir + "/" + QDate::currentDate().toString("yyMMdd").toStdString() + base;
  }
  std::vector<std::string> Written() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
      if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<int> Percents() const {
    std::vector<int> out;
    for (const ProgressInfo& p : progress.messages) out.push_back(p.percent);
    return out;
  }

  // Stages 1 and 2 of both jaws exported while the lower jaw has no gum of
  // its own: only the upper models are written and the export names the gum.
  void ExpectOnlyTheUpperModelsAndTheLowerGumNamed();

  PrintModelFB* print = nullptr;
  ProgressLog progress;
  std::string dir;
};

std::vector<std::string> Files(const std::string& folder, ArchType jaw, int first, int last) {
  std::vector<std::string> names;
  for (int s = first; s <= last; ++s) {
    char name[64];
    std::snprintf(name, sizeof name, "ABC123456-2-%s%02d.stl", jaw == kUpperArch ? "U" : "L", s);
    names.push_back(folder + "/" + name);
  }
  return names;
}

TEST_F(PrintModelTest, TheRangesDecideWhichModelsAreWritten) {
  const int upper = block->GetPlanStepNum(kUpperArch), lower = block->GetPlanStepNum(kLowerArch);
  ASSERT_GT(upper, 6);
  const std::string folder = fs::path(Folder()).filename().string();
  struct Row {
    const char* what;
    int upperRange[2], lowerRange[2];
    std::vector<std::string> files;
  };
  std::vector<std::string> tail = Files(folder, kUpperArch, 3, upper);
  tail.push_back(folder + "/ABC123456-2-RU" + std::to_string(upper) + ".stl");
  std::vector<std::string> lowerAll = Files(folder, kLowerArch, 1, lower);
  lowerAll.push_back(folder + "/ABC123456-2-RL" + std::to_string(lower) + ".stl");
  const Row rows[] = {
      {"upper 0-5, no install at 0", {0, 5}, {-1, -1}, Files(folder, kUpperArch, 1, 5)},
      {"upper 3-beyond the end", {3, upper + 30}, {-1, 3}, tail},
      {"lower whole plan", {-1, -1}, {0, lower}, lowerAll},
      {"a range that ends before it starts", {5, 2}, {-1, -1}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    print->SetUpperPrintStep(row.upperRange[0], row.upperRange[1]);
    print->SetLowerPrintStep(row.lowerRange[0], row.lowerRange[1]);
    EXPECT_TRUE(print->ExportPrintModel(dir));
    std::vector<std::string> expected = row.files;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Written(), expected);
    ASSERT_FALSE(progress.messages.empty());
    EXPECT_EQ(progress.messages.back().percent, 100);
    EXPECT_TRUE(progress.messages.back().text.empty());
  }
}

// Binary STL, 84 + 50 bytes per triangle; the same bytes on every run; laid
// on the base plane without the occlusal option.
TEST_F(PrintModelTest, ModelsAreBinaryStlAndTheSameOnEveryRun) {
  print->SetUpperPrintStep(1, 2);
  ASSERT_TRUE(print->ExportPrintModel(dir));
  const std::string file = Folder() + "/ABC123456-2-U02.stl";
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string first = bytes(file);
  ASSERT_GT(first.size(), 84u);
  std::uint32_t triangles = 0;
  std::memcpy(&triangles, first.data() + 80, 4);
  EXPECT_GT(triangles, 1000u);
  EXPECT_EQ(first.size(), 84u + 50u * triangles);
  ASSERT_TRUE(print->ExportPrintModel(dir));
  EXPECT_EQ(bytes(file), first);
  // No worker can start: the work runs on the calling thread, to the same bytes.
  PrintModelFB::SetThreadStarter([](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  const bool written = print->ExportPrintModel(dir);
  PrintModelFB::SetThreadStarter(nullptr);
  ASSERT_TRUE(written);
  EXPECT_EQ(bytes(file), first);
}

TEST_F(PrintModelTest, TheShellOptionWritesTheSameModelsWithAGumAtLeastAsLarge) {
  auto triangles = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::uint32_t count = 0;
    if (bytes.size() >= 84) std::memcpy(&count, bytes.data() + 80, 4);
    EXPECT_EQ(bytes.size(), 84u + 50u * count) << path;
    return count;
  };
  print->SetUpperPrintStep(1, 2);
  ASSERT_TRUE(print->ExportPrintModel(dir));
  const std::vector<std::string> solidFiles = Written();
  const std::uint32_t solid = triangles(Folder() + "/ABC123456-2-U02.stl");
  print->SetIsShellGingiva(true, 2.0);
  ASSERT_TRUE(print->ExportPrintModel(dir));
  print->SetIsShellGingiva(false, 0.0);
  EXPECT_EQ(Written(), solidFiles);
  // A gum that cannot be shelled is written solid, never left out.
  EXPECT_GE(triangles(Folder() + "/ABC123456-2-U02.stl"), solid);
}

TEST_F(PrintModelTest, TheBasePlaneNormalTurnsOntoPlusZ) {
  const double normals[][3] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0.3, -0.2, 0.9}, {-1, 0, 0.01}};
  for (const auto& n : normals) {
    vtkSmartPointer<vtkTransform> t = PrintModelFB::BasePlaneRotation(n);
    double out[3];
    t->TransformVector(n, out);
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    EXPECT_NEAR(out[0] / length, 0.0, 1e-6);
    EXPECT_NEAR(out[1] / length, 0.0, 1e-6);
    EXPECT_NEAR(out[2] / length, 1.0, 1e-6);
  }
}

TEST_F(PrintModelTest, ProgressRunsOverBothJawsAndEndsAt100) {
  Make(kLowerArch, "p", 24, 8.0);
  ASSERT_GE(block->GetPlanStepNum(kLowerArch), 30);
  ASSERT_GE(block->GetPlanStepNum(kUpperArch), 10);
  print->SetUpperPrintStep(1, 10);
  print->SetLowerPrintStep(1, 30);
  ASSERT_TRUE(print->ExportPrintModel(dir));
  std::vector<int> expected{1};
  for (int p = 3; p <= 21; p += 2) expected.push_back(p);
  expected.push_back(25);
  for (int p = 27; p <= 85; p += 2) expected.push_back(p);
  expected.push_back(99);
  expected.push_back(100);
  EXPECT_EQ(Percents(), expected);
}

// Case names from the server cannot move the output out of the folder.
TEST_F(PrintModelTest, NamesFromTheCaseStayInsideTheChosenFolder) {
  struct Row {
    const char* acronym;
    const char* alias;
    const char* base;
  };
  for (const Row& row :
       {Row{"../x", "a/b", "__a_b-2"}, Row{"..", "..\\..", "____-2"}, Row{"A:B", "c\nd", "A_Bc_d-2"}}) {
    SCOPED_TRACE(row.acronym);
    fs::remove_all(dir);
    fs::create_directories(dir);
    scene.data.SetPatientNameAcronym(row.acronym);
    scene.data.SetCaseAliasId(row.alias);
    print->SetUpperPrintStep(1, 1);
    EXPECT_TRUE(print->ExportPrintModel(dir));
    const std::vector<std::string> written = Written();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(fs::path(dir + "/" + written[0]).parent_path().string(), Folder(row.base));
    EXPECT_EQ(PrintModelFB::SafeNamePart(row.alias).find_first_of("/\\:\n"), std::string::npos);
  }
}

TEST_F(PrintModelTest, AnUnwritableFolderGivesFalseAndTheLastProgressNamesIt) {
  fs::create_directories(dir);
  std::ofstream(Folder()) << "a file where the folder goes";
  print->SetUpperPrintStep(1, 2);
  EXPECT_FALSE(print->ExportPrintModel(dir));
  ASSERT_FALSE(progress.messages.empty());
  EXPECT_EQ(progress.messages.back().percent, 100);
  EXPECT_NE(progress.messages.back().text.find("folder"), std::string::npos);
}

// A folder where one stage's file goes: that stage cannot be written, the
// export says which and gives false, and the other stages are written.
TEST_F(PrintModelTest, AStageThatCannotBeWrittenIsNamedAndTheOthersAreWritten) {
  fs::create_directories(Folder() + "/ABC123456-2-U02.stl");
  print->SetUpperPrintStep(1, 3);
  EXPECT_FALSE(print->ExportPrintModel(dir));
  ASSERT_FALSE(progress.messages.empty());
  EXPECT_EQ(progress.messages.back().percent, 100);
  EXPECT_NE(progress.messages.back().text.find("cannot write ABC123456-2-U02.stl"), std::string::npos)
      << progress.messages.back().text;
  for (const std::string& file : Files(Folder(), kUpperArch, 1, 3))
    EXPECT_EQ(fs::is_regular_file(file), file.find("U02") == std::string::npos) << file;
}

void PrintModelTest::ExpectOnlyTheUpperModelsAndTheLowerGumNamed() {
  print->SetUpperPrintStep(1, 2);
  print->SetLowerPrintStep(1, 2);
  ::testing::internal::CaptureStderr();
  const bool exported = print->ExportPrintModel(dir);
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(exported);
  std::vector<std::string> expected = Files(fs::path(Folder()).filename().string(), kUpperArch, 1, 2);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Written(), expected);
  ASSERT_FALSE(progress.messages.empty());
  EXPECT_EQ(progress.messages.back().percent, 100);
  EXPECT_NE(progress.messages.back().text.find("gum of stage 1 of the lower jaw"), std::string::npos)
      << progress.messages.back().text;
}

// Tooth 26's gum line sunk 30 mm down its long axis, below where the gum's
// base would lie: from then on no gum of the lower jaw can be made, and the
// gum still shown is the one made before. The export writes none of those
// models, says so and gives false; the upper jaw is written as usual.
TEST_F(PrintModelTest, AStageWhoseGumCannotBeMadeIsNotWrittenWithAnOlderGum) {
  GingivaObject* lowerGum = scene.data.GetGingivaObject(kLowerArch);
  ASSERT_GT(lowerGum->GetGingivaPolyData(false)->GetNumberOfCells(), 0);
  ToothObject* sunk = mouth->GetToothObject(26);
  const CVector3d down = sunk->GetCoordinateSystem()->GetAxis3().UnitVector() * -30.0;
  vtkPoints* loop = sunk->GetGumCreationPolyData()->GetPoints();
  for (vtkIdType i = 0; i < loop->GetNumberOfPoints(); ++i)
    loop->SetPoint(i, (CVector3d(loop->GetPoint(i)) + down).Data());
  loop->Modified();

  ExpectOnlyTheUpperModelsAndTheLowerGumNamed();
  EXPECT_FALSE(lowerGum->GetIsUpToDate());
}

// A jaw with teeth but without its scan (a case made from crowns alone) gets
// no gum from the gingiva block at any stage: crowns alone are no printable
// model, so its models are not written and the export says which jaw and stage.
TEST_F(PrintModelTest, AJawWithoutAnyGumIsNotWrittenAndTheExportSaysSo) {
  mouth->GetArchObject(kLowerArch)->SetArchExist(false);
  scene.data.GetGingivaObject(kLowerArch)->Clear();

  ExpectOnlyTheUpperModelsAndTheLowerGumNamed();
}

// Tags placed on the upper jaw go onto the upper models only, and every
// upper model of a stage carries the stage model's name.
TEST_F(PrintModelTest, OnlyTheTaggedJawsModelsCarryTags) {
  auto triangles = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::uint32_t n = 0;
    if (bytes.size() >= 84) std::memcpy(&n, bytes.data() + 80, 4);
    return n;
  };
  print->SetUpperPrintStep(1, 1);
  print->SetLowerPrintStep(1, 1);
  ASSERT_TRUE(print->ExportPrintModel(dir));
  const std::uint32_t plainUpper = triangles(Folder() + "/ABC123456-2-U01.stl");
  const std::uint32_t plainLower = triangles(Folder() + "/ABC123456-2-L01.stl");

  PrintTagObject* tags = scene.data.GetPrintTagObject();
  double p[3];
  scene.data.GetGingivaObject(kUpperArch)->GetBaseLinePolyData()->GetPoint(5, p);
  tags->SetGingivaTag(kUpperArch, CVector3d(p[0], p[1], p[2]));
  mouth->GetToothObject(8)->GetCrownPolyData()->GetPoint(0, p);
  tags->SetToothTag(8, CVector3d(p[0], p[1], p[2]));
  ASSERT_TRUE(print->ExportPrintModel(dir));
  const std::uint32_t stage = tags->CreateToothTagPolyData(kUpperArch, "1")->GetNumberOfCells();
  ASSERT_GT(stage, 0u);
  // The gingiva tag is laid out glyph by glyph.
  std::uint32_t glyphs = 0;
  for (const std::string& piece : PrintTagObject::SplitUtf8Characters("ABC123456-2-U01"))
    glyphs += PrintTagObject::CreateTextPolyData(piece, 2.0, true)->GetNumberOfCells();
  EXPECT_EQ(triangles(Folder() + "/ABC123456-2-U01.stl"), plainUpper + glyphs + stage);
  EXPECT_EQ(triangles(Folder() + "/ABC123456-2-L01.stl"), plainLower);
  // The export used the tags up.
  EXPECT_FALSE(tags->HasGingivaTag(kUpperArch));
  EXPECT_FALSE(tags->HasToothTag(kUpperArch));
}

using molvra::test::ReadBinaryStl;
using molvra::test::StlTriangle;

bool IsIdentity(vtkTransform* t) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::abs(t->GetMatrix()->GetElement(r, c) - (r == c ? 1.0 : 0.0)) > 1e-12) return false;
  return true;
}

// Nearest written vertex to `p`.
double NearestVertex(const std::vector<StlTriangle>& model, const double p[3]) {
  double best = 1e300;
  for (const StlTriangle& t : model)
    for (int v = 0; v < 3; ++v) {
      const double dx = t[3 * v] - p[0], dy = t[3 * v + 1] - p[1], dz = t[3 * v + 2] - p[2];
      best = std::min(best, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
  return best;
}

// With the occlusal option the model keeps the jaw's own pose: an identity
// jaw is written as it stands, and without the option the same vertices come
// out turned by the base-plane rotation.
TEST_F(PrintModelTest, WithTheOcclusalOptionAnIdentityJawIsWrittenUntransformed) {
  mouth->GetArchObject(kUpperArch)->GetArchTransform()->Identity();
  const std::string file = Folder() + "/ABC123456-2-U01.stl";
  print->SetUpperPrintStep(1, 1);
  print->SetIsHaveOcclusal(true);
  ASSERT_TRUE(print->ExportPrintModel(dir));
  const std::vector<StlTriangle> kept = ReadBinaryStl(file);
  print->SetIsHaveOcclusal(false);
  ASSERT_TRUE(print->ExportPrintModel(dir));
  const std::vector<StlTriangle> laid = ReadBinaryStl(file);
  ASSERT_GT(kept.size(), 1000u);
  ASSERT_EQ(laid.size(), kept.size());

  const double* normal = scene.data.GetGingivaObject(kUpperArch)->GetBasePlane()->GetNormal();
  vtkSmartPointer<vtkTransform> rotation = PrintModelFB::BasePlaneRotation(normal);
  ASSERT_FALSE(IsIdentity(rotation)) << "the fixture's base plane must not already face +z";
  double worst = 0.0, moved = 0.0;
  for (std::size_t t = 0; t < kept.size(); ++t)
    for (int v = 0; v < 3; ++v) {
      double p[3] = {kept[t][3 * v], kept[t][3 * v + 1], kept[t][3 * v + 2]}, q[3];
      rotation->TransformPoint(p, q);
      for (int k = 0; k < 3; ++k) {
        worst = std::max(worst, std::abs(q[k] - laid[t][3 * v + k]));
        moved = std::max(moved, std::abs(p[k] - laid[t][3 * v + k]));
      }
    }
  EXPECT_LT(worst, 1e-3);
  EXPECT_GT(moved, 0.1);
  // Untransformed: a tooth the plan never moves sits where the scene has it.
  ToothObject* still = mouth->GetToothObject(3);
  double p[3], world[3];
  still->GetCrownPolyData()->GetPoint(0, p);
  still->GetCoordinateSystem()->GetTransform()->TransformPoint(p, world);
  EXPECT_LT(NearestVertex(kept, world), 1e-3);
}

// Without the undercut option the model is the same triangles less the
// undercut fill, which the option adds.
TEST_F(PrintModelTest, WithTheUndercutOptionOffNoUndercutIsInTheModel) {
  const std::string file = Folder() + "/ABC123456-2-U01.stl";
  print->SetUpperPrintStep(1, 1);
  ASSERT_TRUE(print->ExportPrintModel(dir));  // the option is on once the block opens
  const std::vector<StlTriangle> with = ReadBinaryStl(file);
  print->SetIsHaveUndercut(false);
  ASSERT_TRUE(print->ExportPrintModel(dir));
  const std::vector<StlTriangle> without = ReadBinaryStl(file);
  ASSERT_GT(without.size(), 1000u);
  ASSERT_GT(with.size(), without.size()) << "the synthetic gum must have an undercut";
  std::map<StlTriangle, int> left;
  for (const StlTriangle& t : with) ++left[t];
  int foreign = 0;
  for (const StlTriangle& t : without)
    if (--left[t] < 0) ++foreign;
  EXPECT_EQ(foreign, 0);
}

// An eruption cap stands in for the tooth it covers; a tooth without one
// is written as itself.
TEST_F(PrintModelTest, ACappedToothIsWrittenAsTheCapsTooth) {
  molvra::test::StandardToothFolder standardTeeth{molvra::test::StandardToothFolder::Use::kShipped};
  mouth->GetArchObject(kUpperArch)->GetArchTransform()->Identity();
  const ToothID capped = 9;
  ToothObject* covered = mouth->GetToothObject(capped);
  ASSERT_NE(covered, nullptr);
  SproutHatObject* caps = scene.data.GetSproutHatObject();
  ArchSproutHatObject* jaw = caps->GetArchSproutHatObject(kUpperArch);
  auto owned = std::make_unique<ToothObject>(capped, mouth->GetArchObject(kUpperArch)->GetArchTransform());
  owned->SetToothType(6);
  owned->SetCrownPolyData(molvra::test::MakeSyntheticTooth(molvra::test::CrownShapeOfTooth(capped), 4).crown);
  // Well away from the jaw, so that its vertices cannot be anyone else's.
  owned->GetCoordinateSystem()->SetFrame(CVector3d(0, 0, -40), CVector3d(1, 0, 0), CVector3d(0, 1, 0),
                                         CVector3d(0, 0, 1));
  ToothObject* cap = owned.get();
  jaw->SetSproutHat(capped, std::move(owned), caps->GetPicker());
  jaw->SetCoveredTeeth(capped, {capped});
  jaw->BuildSproutHatRoot(capped);
  ASSERT_EQ(caps->GetSproutHatTooth(caps->FindSproutHat(capped)), cap);

  double p[3], capPoint[3], toothPoint[3];
  cap->GetCrownPolyData()->GetPoint(0, p);
  cap->GetCoordinateSystem()->GetTransform()->TransformPoint(p, capPoint);
  covered->GetCrownPolyData()->GetPoint(0, p);
  covered->GetCoordinateSystem()->GetTransform()->TransformPoint(p, toothPoint);
  print->SetUpperPrintStep(1, 1);
  print->SetIsHaveOcclusal(true);  // untransformed, so scene points can be looked up
  ASSERT_TRUE(print->ExportPrintModel(dir));
  const std::vector<StlTriangle> model = ReadBinaryStl(Folder() + "/ABC123456-2-U01.stl");
  ASSERT_FALSE(model.empty());
  EXPECT_LT(NearestVertex(model, capPoint), 1e-3);
  EXPECT_GT(NearestVertex(model, toothPoint), 1e-3);
  // A neighbour without a cap is its own tooth.
  ToothObject* neighbour = mouth->GetToothObject(10);
  neighbour->GetCrownPolyData()->GetPoint(0, p);
  neighbour->GetCoordinateSystem()->GetTransform()->TransformPoint(p, toothPoint);
  EXPECT_LT(NearestVertex(model, toothPoint), 1e-3);
}

// With the occlusal option a shifted jaw is written where the scene shows it:
// tooth placement first, then the jaw transform, once.
TEST_F(PrintModelTest, WithTheOcclusalOptionAShiftedJawIsWrittenWhereTheSceneShowsIt) {
  vtkTransform* jawTransform = mouth->GetArchObject(kUpperArch)->GetArchTransform();
  jawTransform->Identity();
  jawTransform->Translate(0.5, -0.25, 0.75);
  jawTransform->Update();
  const std::string file = Folder() + "/ABC123456-2-U01.stl";
  print->SetUpperPrintStep(1, 1);
  print->SetIsHaveOcclusal(true);
  ASSERT_TRUE(print->ExportPrintModel(dir));
  const std::vector<StlTriangle> kept = ReadBinaryStl(file);
  ASSERT_GT(kept.size(), 1000u);
  ToothObject* still = mouth->GetToothObject(3);
  double p[3], placed[3], world[3];
  still->GetCrownPolyData()->GetPoint(0, p);
  still->GetCoordinateSystem()->GetTransform()->TransformPoint(p, placed);
  jawTransform->TransformPoint(placed, world);
  EXPECT_LT(NearestVertex(kept, world), 1e-3);
}

// The gum printed with a stage is the one the gingiva block makes for that
// stage, whether the block was open or closed when the export began; the
// block is left as it was found.
TEST_F(PrintModelTest, EachStageIsPrintedWithItsOwnGumWhateverTheGingivaBlocksState) {
  vtkTransform* jawTransform = mouth->GetArchObject(kUpperArch)->GetArchTransform();
  jawTransform->Identity();
  jawTransform->Update();
  const int last = block->GetPlanStepNum(kUpperArch);
  ASSERT_GT(last, 1);
  auto shownAt = [this](int stage) {
    block->RecoveryStage(kUpperArch, stage, false);
    auto copy = vtkSmartPointer<vtkPolyData>::New();
    copy->DeepCopy(ShownGum(kUpperArch));
    return copy;
  };
  const vtkSmartPointer<vtkPolyData> firstGum = shownAt(0), lastGum = shownAt(last);
  // The final gum's vertices that no stage-0 vertex stands on: they tell the two gums apart.
  std::vector<CVector3d> moved;
  for (vtkIdType i = 0; i < lastGum->GetNumberOfPoints(); ++i) {
    const CVector3d p(lastGum->GetPoint(i));
    double nearest = 1e300;
    for (vtkIdType j = 0; j < firstGum->GetNumberOfPoints(); ++j)
      nearest = std::min(nearest, (CVector3d(firstGum->GetPoint(j)) - p).Length());
    if (nearest > 0.05) moved.push_back(p);
  }
  ASSERT_FALSE(moved.empty()) << "the plan must change the gum";

  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "gingiva block open" : "gingiva block closed");
    block->RecoveryStage(kUpperArch, 0, false);  // the scene shows the stage-0 gum
    if (!open) scene.manager.CloseFunctionBlock(FB_GINGIVA);
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    print->SetUpperPrintStep(last, last);
    print->SetLowerPrintStep(-1, -1);
    print->SetIsHaveUndercut(false);
    print->SetIsHaveOcclusal(true);  // untransformed, so scene points can be looked up
    ASSERT_TRUE(print->ExportPrintModel(dir));
    EXPECT_EQ(scene.manager.IsOpenFunctionBlcok(FB_GINGIVA), open);
    char name[64];
    std::snprintf(name, sizeof name, "/ABC123456-2-U%02d.stl", last);
    const std::vector<StlTriangle> model = ReadBinaryStl(Folder() + name);
    ASSERT_GT(model.size(), 1000u);
    double worst = 0.0;
    for (const CVector3d& p : moved) worst = std::max(worst, NearestVertex(model, p.Data()));
    EXPECT_LT(worst, 1e-3);
    if (!open) scene.manager.OpenFunctionBlcok(FB_GINGIVA);
  }
}

}  // namespace
