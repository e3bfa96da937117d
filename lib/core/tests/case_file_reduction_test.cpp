// The reduced meshes of ".rtd" and ".srtd" files: whatever happened to the
// meshes before the save, both files hold exactly the bytes that reducing the
// meshes as they are at the save, on the spot, gives.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include <vtkCellArray.h>
#include <vtkDoubleArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkQuadricDecimation.h>

#include "core/ArchObject.h"
#include "core/KeptReduction.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "korvel/CBinaryStream.h"
#include "korvel/CPolydataMethods.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string BlockOf(vtkPolyData* mesh) {
  std::ostringstream s;
  CPolydataMethods::WritepdInToFile(s, mesh, 0);
  return s.str();
}

vtkSmartPointer<vtkPolyData> Decimate(vtkPolyData* mesh, double reduction) {
  vtkNew<vtkQuadricDecimation> decimation;
  decimation->SetInputData(mesh);
  decimation->SetTargetReduction(reduction);
  decimation->Update();
  return decimation->GetOutput();
}

// From 35,000 points on, the jaw is reduced to about 30,000 points; the ratio
// and its complement are single-precision values.
std::string RtdJawBlock(vtkPolyData* jaw) {
  const vtkIdType points = jaw->GetNumberOfPoints();
  if (points < 35000) return BlockOf(jaw);
  const float ratio = static_cast<float>(30000.0 / static_cast<double>(points));
  return BlockOf(Decimate(jaw, static_cast<float>(1.0 - static_cast<double>(ratio))));
}

std::string SrtdBlock(vtkPolyData* mesh) { return BlockOf(Decimate(mesh, 0.9f)); }

void AppendU8(std::string& s, std::uint8_t v) { s.push_back(static_cast<char>(v)); }
void AppendI32(std::string& s, std::int32_t v) {
  std::ostringstream o;
  CBinaryStream::WriteInt32(o, v);
  s += o.str();
}

// Flags and tooth data of one jaw: positions 0..16, ending right after the
// entry that reaches the jaw's tooth count.
void AppendEntries(std::string& s, ArchObject* arch, int jaw, const std::function<std::string(ToothObject*)>& tooth) {
  int found = 0;
  for (int p = 0; p <= 16; ++p) {
    ToothObject* t = p == 0 ? nullptr : arch->GetToothObject(p + 16 * jaw);
    AppendU8(s, t ? 1 : 0);
    if (t) {
      s += tooth(t);
      ++found;
    }
    if (found == arch->GetToothCount()) break;
  }
}

// Both files as they must be for the case as it is now.
struct ExpectedFiles {
  std::string rtd;
  std::string srtd;
};

ExpectedFiles Expected(MouthObject* mouth) {
  ExpectedFiles e;
  ArchObject* arches[2] = {mouth->GetArchObject(kUpperArch), mouth->GetArchObject(kLowerArch)};
  const bool present[2] = {arches[0]->GetArchExist(), arches[1]->GetArchExist()};

  AppendI32(e.srtd, 0);
  for (int j = 0; j < 2; ++j) {
    AppendU8(e.rtd, present[j]);
    AppendU8(e.srtd, present[j]);
  }
  for (int j = 0; j < 2; ++j) {
    if (!present[j]) continue;
    e.rtd += RtdJawBlock(arches[j]->GetArchPolyData());
    e.srtd += SrtdBlock(arches[j]->GetArchPolyData());
  }
  for (int j = 0; j < 2; ++j) {
    AppendI32(e.rtd, arches[j]->GetToothCount());
    AppendI32(e.srtd, arches[j]->GetToothCount());
  }
  for (int j = 0; j < 2; ++j) {
    if (!present[j]) continue;
    AppendEntries(e.rtd, arches[j], j, [](ToothObject* t) {
      std::ostringstream frame;
      t->GetCoordinateSystem()->WriteToFile(frame);
      return BlockOf(t->GetToothPolyData()) + frame.str();
    });
    AppendEntries(e.srtd, arches[j], j, [](ToothObject* t) { return SrtdBlock(t->GetToothPolyData()); });
  }
  for (int i = 0; i < 40; ++i) {
    for (int k = 0; k < 3; ++k) AppendI32(e.rtd, -1);
    AppendU8(e.rtd, 0);
  }
  for (int i = 0; i < 50; ++i) AppendI32(e.rtd, -1);
  for (ToothID id = 1; id <= 32; ++id)
    if (ToothObject* t = mouth->GetToothObject(id)) e.rtd += BlockOf(t->GetCrownPolyData());
  return e;
}

// Offset of the first differing byte, or -1.
long FirstDifference(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(n);
}

// Every point moved by the same offset, in place, as a block editing the mesh
// it was handed would do.
void MoveInPlace(vtkPolyData* mesh, double dz) {
  vtkPoints* points = mesh->GetPoints();
  for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
    double p[3];
    points->GetPoint(i, p);
    p[2] += dz;
    points->SetPoint(i, p);
  }
  points->Modified();
}

struct ChangeCase {
  const char* name;
  std::function<void(MouthObject*)> change;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class CaseFileReductionTest : public ::testing::TestWithParam<ChangeCase> {
 protected:
  void SetUp() override {
    dir = molvra::test::MakeTempDir("case-reduction");
    molvra::test::SyntheticCaseOptions options;
    options.teeth = {3, 8, 14, 19, 25, 30};
    options.jawTriangles = 75000;  // above 35,000 points: the case file reduces it
    options.toothResolution = 8;
    molvra::test::BuildSyntheticCase(data, dir, "c1", options);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string dir;
  MolvraData data;
};

TEST_P(CaseFileReductionTest, FilesHoldTheReductionsOfTheMeshesAsSaved) {
  MouthObject* mouth = data.GetMouthObject();
  ASSERT_GE(mouth->GetArchObject(kLowerArch)->GetArchPolyData()->GetNumberOfPoints(), 35000);
  GetParam().change(mouth);
  const ExpectedFiles expected = Expected(mouth);

  ASSERT_TRUE(mouth->SaveRtdFile());
  ASSERT_TRUE(mouth->SaveSrtdFile());
  const std::string rtd = ReadAll(dir + "/c1.rtd");
  const std::string srtd = ReadAll(dir + "/c1.srtd");
  EXPECT_EQ(rtd.size(), expected.rtd.size());
  EXPECT_EQ(FirstDifference(rtd, expected.rtd), -1);
  EXPECT_EQ(srtd.size(), expected.srtd.size());
  EXPECT_EQ(FirstDifference(srtd, expected.srtd), -1);
}

const ChangeCase kChanges[] = {
    {"SavedRightAfterTheMeshesWereSet", [](MouthObject*) {}},
    {"JawAndToothSetAgain",
     [](MouthObject* m) {
       m->GetArchObject(kUpperArch)->SetArchPolyData(molvra::test::MakeSyntheticJaw(3000, kUpperArch).mesh);
       m->GetToothObject(19)->SetToothPolyData(molvra::test::MakeSyntheticTooth(molvra::test::CrownShape(), 5).solid);
     }},
    {"JawSetTwiceInARow",
     [](MouthObject* m) {
       m->GetArchObject(kLowerArch)->SetArchPolyData(molvra::test::MakeSyntheticJaw(72000, kLowerArch).mesh);
       m->GetArchObject(kLowerArch)->SetArchPolyData(molvra::test::MakeSyntheticJaw(78000, kLowerArch).mesh);
     }},
    {"MeshesChangedInPlace",
     [](MouthObject* m) {
       MoveInPlace(m->GetArchObject(kLowerArch)->GetArchPolyData(), 0.25);
       MoveInPlace(m->GetToothObject(8)->GetToothPolyData(), -0.5);
     }},
    {"PointsMovedInPlaceWithOnlyTheMeshMarked",
     [](MouthObject* m) {
       m->SaveRtdFile();
       m->SaveSrtdFile();
       vtkPolyData* mesh = m->GetToothObject(14)->GetToothPolyData();
       double p[3];
       mesh->GetPoint(7, p);
       p[0] += 0.3;
       mesh->GetPoints()->SetPoint(7, p);
       mesh->Modified();
     }},
    {"LowerJawOnly", [](MouthObject* m) { m->GetArchObject(kUpperArch)->SetArchExist(false); }},
    {"SavedAgainAfterAToothChange",
     [](MouthObject* m) {
       m->SaveRtdFile();
       m->SaveSrtdFile();
       m->GetToothObject(25)->SetToothPolyData(molvra::test::MakeSyntheticTooth(molvra::test::CrownShape(), 7).solid);
     }},
};

INSTANTIATE_TEST_SUITE_P(Changes, CaseFileReductionTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A small clean triangle fan, then one kind of damage per row.
vtkSmartPointer<vtkPolyData> DamagedFan(int kind) {
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  vtkNew<vtkPoints> points;
  points->InsertNextPoint(0, 0, 0);
  for (int i = 0; i < 12; ++i) points->InsertNextPoint(std::cos(i * 0.5), std::sin(i * 0.5), 0.1 * (i % 2));
  vtkNew<vtkCellArray> polys;
  for (vtkIdType i = 1; i < 12; ++i) {
    const vtkIdType tri[3] = {0, i, i + 1};
    polys->InsertNextCell(3, tri);
  }
  vtkNew<vtkCellArray> lines;
  if (kind == 1) {
    const vtkIdType line[2] = {1, 2};
    lines->InsertNextCell(2, line);
  }
  if (kind == 2) {
    const vtkIdType repeated[3] = {3, 3, 4};
    polys->InsertNextCell(3, repeated);
  }
  if (kind == 3) {
    const vtkIdType quad[4] = {1, 2, 3, 4};
    polys->InsertNextCell(4, quad);
  }
  if (kind == 4) points->SetPoint(5, std::nan(""), 0, 0);
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  if (kind == 1) mesh->SetLines(lines);
  return mesh;
}

}  // namespace

// The decimation crashes on anything but a clean triangle mesh (a crown read
// from a damaged file can be one): such a mesh is kept unreduced.
// Reductions started while a hold lives wait on a queue: a save made
// meanwhile still writes the reductions of the meshes as saved; a case closed
// meanwhile leaves nothing behind for the hold's end, which starts the rest.
TEST(KeptReductionHoldTest, SavesWhileAndAfterTheHoldWriteTheReductionsOfTheMeshesAsSaved) {
  const std::string dir = molvra::test::MakeTempDir("case-reduction-held");
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {3, 8, 19, 30};
  options.jawTriangles = 75000;
  options.toothResolution = 8;
  const auto expectSavedAsExpected = [](MouthObject* mouth, const std::string& folder, const std::string& id) {
    const ExpectedFiles expected = Expected(mouth);
    ASSERT_TRUE(mouth->SaveRtdFile());
    ASSERT_TRUE(mouth->SaveSrtdFile());
    EXPECT_EQ(FirstDifference(ReadAll(folder + "/" + id + ".rtd"), expected.rtd), -1);
    EXPECT_EQ(FirstDifference(ReadAll(folder + "/" + id + ".srtd"), expected.srtd), -1);
  };
  MolvraData later;
  {
    const KeptReductionHold hold;
    {
      MolvraData during;
      molvra::test::BuildSyntheticCase(during, dir + "/during", "c1", options);
      expectSavedAsExpected(during.GetMouthObject(), dir + "/during", "c1");
      MolvraData closed;
      molvra::test::BuildSyntheticCase(closed, dir + "/closed", "c2", options);
    }
    molvra::test::BuildSyntheticCase(later, dir + "/later", "c3", options);
  }
  expectSavedAsExpected(later.GetMouthObject(), dir + "/later", "c3");
  fs::remove_all(dir);
}

TEST(KeptReductionTest, AMeshThatIsNotCleanTrianglesIsKeptAsItIs) {
  for (int kind : {1, 2, 3, 4}) {
    SCOPED_TRACE(kind);
    vtkSmartPointer<vtkPolyData> mesh = DamagedFan(kind);
    KeptReduction reduction(&KeptReduction::ReducedCopyRule);
    reduction.Start(mesh);
    vtkSmartPointer<vtkPolyData> kept = reduction.Get(mesh);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetNumberOfPoints(), mesh->GetNumberOfPoints());
    EXPECT_EQ(kept->GetNumberOfCells(), mesh->GetNumberOfCells());
  }
  // A clean one is still reduced.
  vtkSmartPointer<vtkPolyData> clean = DamagedFan(0);
  KeptReduction reduction(&KeptReduction::ReducedCopyRule);
  reduction.Start(clean);
  EXPECT_LT(reduction.Get(clean)->GetNumberOfPolys(), clean->GetNumberOfPolys());
}

// What moves a mesh's modification time without touching its points or
// cells (contact colours, links, a mark) keeps the reduction made; a change
// of either makes it again, as the decimation makes it from the mesh as it is.
TEST(KeptReductionTest, OnlyAChangeOfPointsOrCellsMakesTheReductionAgain) {
  struct Row {
    const char* change;
    std::function<void(vtkPolyData*)> apply;
    bool kept;
  };
  const std::vector<Row> rows = {
      {"colours",
       [](vtkPolyData* m) {
         vtkNew<vtkDoubleArray> colours;
         colours->SetName("colorLup");
         colours->SetNumberOfTuples(m->GetNumberOfPoints());
         colours->Fill(-1.0);
         m->GetPointData()->SetScalars(colours);
       },
       true},
      {"links and a mark",
       [](vtkPolyData* m) {
         m->BuildLinks();
         m->Modified();
       },
       true},
      {"a point moved, the mesh marked",
       [](vtkPolyData* m) {
         double p[3];
         m->GetPoint(3, p);
         p[1] += 0.2;
         m->GetPoints()->SetPoint(3, p);
         m->Modified();
       },
       false},
      {"a cell turned",
       [](vtkPolyData* m) {
         vtkIdType n = 0;
         const vtkIdType* ids = nullptr;
         m->GetPolys()->GetCellAtId(0, n, ids);
         const vtkIdType turned[3] = {ids[0], ids[2], ids[1]};
         m->GetPolys()->ReplaceCellAtId(0, 3, turned);
         m->Modified();
       },
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    vtkSmartPointer<vtkPolyData> mesh = molvra::test::MakeSyntheticTooth(molvra::test::CrownShape(), 5).solid;
    KeptReduction reduction(&KeptReduction::ReducedCopyRule);
    reduction.Start(mesh);
    const vtkSmartPointer<vtkPolyData> before = reduction.Get(mesh);
    ASSERT_NE(before, nullptr);
    row.apply(mesh);
    const vtkSmartPointer<vtkPolyData> after = reduction.Get(mesh);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after == before, row.kept);
    EXPECT_EQ(BlockOf(after), BlockOf(Decimate(mesh, 0.9f)));
  }
}

// Far more reductions than run at a time, as a case's teeth and jaws start
// them: asked in the reverse order, each one still comes, equal to the
// decimation made here; the ones dropped unasked do not hold the others up.
TEST(KeptReductionTest, ManyAtOnceEachComesAsTheDecimationMakesIt) {
  constexpr int kMeshes = 24;
  std::vector<vtkSmartPointer<vtkPolyData>> meshes;
  std::vector<std::unique_ptr<KeptReduction>> reductions;
  for (int i = 0; i < kMeshes; ++i) {
    meshes.push_back(molvra::test::MakeSyntheticTooth(molvra::test::CrownShape(), 4 + i % 3).solid);
    reductions.push_back(std::make_unique<KeptReduction>(&KeptReduction::ReducedCopyRule));
    reductions.back()->Start(meshes.back());
  }
  for (int i = 0; i < kMeshes; i += 3) reductions[i].reset();  // dropped, maybe still waiting for a turn
  for (int i = kMeshes - 1; i >= 0; --i) {
    if (!reductions[i]) continue;
    SCOPED_TRACE(i);
    vtkSmartPointer<vtkPolyData> kept = reductions[i]->Get(meshes[i]);
    ASSERT_NE(kept, nullptr);
    vtkNew<vtkQuadricDecimation> here;
    here->SetInputData(meshes[i]);
    here->SetTargetReduction(KeptReduction::ReducedCopyRule(meshes[i]->GetNumberOfPoints()));
    here->Update();
    EXPECT_EQ(kept->GetNumberOfPolys(), here->GetOutput()->GetNumberOfPolys());
    EXPECT_EQ(kept->GetNumberOfPoints(), here->GetOutput()->GetNumberOfPoints());
    EXPECT_LT(kept->GetNumberOfPolys(), meshes[i]->GetNumberOfPolys());
  }
}
