// Files assembled field by field here, independently of the writers, and the
// exact layout of what the writers produce.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <vtkCellArray.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkQuadricDecimation.h>
#include <vtkTransform.h>

#include "core/ArchObject.h"
#include "core/CMToLocalXFM.h"
#include "core/CoordinateSystem.h"
#include "arch/DentalArchObject.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"
#include "CaseFileBytes.h"

namespace fs = std::filesystem;

namespace {

using Bytes = CaseFileBytes;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // An output stream does not create folders, and several tests write into UserDataInfo before
  // anything has made it. For a folder that already exists the call does nothing.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The height z serves as a marker. Jaw, tooth and crown meshes get different heights, so a test
// can tell from one coordinate which block ended up where.
vtkSmartPointer<vtkPolyData> Triangle(double z) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->InsertNextPoint(0, 0, z);
  points->InsertNextPoint(1, 0, z);
  points->InsertNextPoint(0, 1, z);
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  const vtkIdType ids[3] = {0, 1, 2};
  cells->InsertNextCell(3, ids);
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(cells);
  return mesh;
}

// The block comes from the production writer, so tests built on it pin down the order and framing
// of the blocks in a file, not the bytes inside a mesh block.
std::string MeshBlock(vtkPolyData* mesh) {
  std::ostringstream out;
  CPolydataMethods::WritepdInToFile(out, mesh, 0);
  return out.str();
}

std::string LineBlock(vtkPolyData* lines) {
  std::ostringstream out;
  CPolydataMethods::WriteLinepdInToFile(out, lines, 0);
  return out.str();
}

// A layout-1 mesh block: point count, float points, triangle count, ids.
std::string Layout1Triangle() {
  // No tag and no precision byte here: 4 + 36 + 4 + 12 = 56 bytes. The second point has x = 2,
  // where `Triangle` has 1, so a test can tell that these points were the ones read.
  Bytes b;
  b.i32(3).f32(0).f32(0).f32(0).f32(2).f32(0).f32(0).f32(0).f32(2).f32(0);
  b.i32(1).i32(0).i32(1).i32(2);
  return b.data;
}

std::string FrameBlock(double ox) {
  CoordinateSystem frame;
  // The origin comes back from the loaded tooth as `GetPoint(1)`, so a distinct ox shows that the
  // frame block was read from the right place.
  frame.SetFrame(CVector3d(ox, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0), CVector3d(0, 0, 1));
  std::ostringstream out;
  frame.WriteToFile(out);
  return out.str();
}

// Appends 40 * 13 + 50 * 4 = 720 bytes between the tooth entries and the crown meshes. The
// argument is returned so that a crown can be chained on directly.
Bytes& Reserved(Bytes& b) {
  for (int i = 0; i < 40; ++i) b.i32(-1).i32(-1).i32(-1).u8(0);
  for (int i = 0; i < 50; ++i) b.i32(-1);
  return b;
}

// The model starts without jaws or teeth. A test either writes a file by hand and loads it or
// first fills the model with a synthetic case; both use the case id c1 in the same folder.
class CaseFileGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = molvra::test::MakeTempDir("case-golden");
    data.SetWorkPath(dir + "/");
    data.SetCaseId("c1");
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const std::string& name) { return dir + "/" + name; }
  MouthObject* Mouth() { return data.GetMouthObject(); }

  std::string dir;
  MolvraData data;
};

TEST_F(CaseFileGoldenTest, OneToothCaseFileLoads) {
  Bytes b;
  b.u8(1).u8(0).raw(MeshBlock(Triangle(0)));
  b.i32(1).i32(0);
  // Presence bytes end with the tooth itself. The jaw's count of 1 has been reached at position 2,
  // so the reserved fields follow at once, with no zeros for the remaining positions.
  b.u8(0).u8(0).u8(1).raw(MeshBlock(Triangle(1))).raw(FrameBlock(5));  // positions 0, 1, 2 (tooth 2)
  Reserved(b).raw(MeshBlock(Triangle(2)));
  WriteFile(Path("c1.rtd"), b.data);

  ASSERT_TRUE(data.LoadData());
  EXPECT_EQ(data.GetExistArch(), kUpperArch);
  ToothObject* tooth = Mouth()->GetToothObject(2);
  ASSERT_NE(tooth, nullptr);
  EXPECT_EQ(Mouth()->GetArchObject(kUpperArch)->GetToothCount(), 1);
  EXPECT_DOUBLE_EQ(tooth->GetCoordinateSystem()->GetPoint(1)[0], 5.0);
  // Crown height 2 against tooth height 1 proves that the mesh behind the reserved fields became
  // the crown and was not mixed up with the tooth mesh.
  EXPECT_DOUBLE_EQ(tooth->GetCrownPolyData()->GetPoint(0)[2], 2.0);
  EXPECT_EQ(Mouth()->GetArchObject(kUpperArch)->GetArchPolyData()->GetNumberOfCells(), 1);
}

// Found by fuzzing: a crown block of one polygon with no points crashed the
// crown locators when it was applied.
TEST_F(CaseFileGoldenTest, EmptyCellsAreRefused) {
  Bytes emptyPolygon;
  emptyPolygon.raw("KVPD").u8(0).i32(0);            // no points
  emptyPolygon.i32(0).i32(0).i32(0).i32(0);         // no vertices, no lines
  // The polygon count is 1, yet the polygon has no point ids. The counts agree with each other, so
  // the block can only be refused by looking at the size of the cell.
  emptyPolygon.i32(1).i32(0).i32(0).i32(0).i32(0);  // one polygon of size 0; no strips
  Bytes b;
  b.u8(1).u8(0).raw(MeshBlock(Triangle(0)));
  b.i32(1).i32(0);
  b.u8(0).u8(1).raw(MeshBlock(Triangle(1))).raw(FrameBlock(5));
  // Everything before the crown is valid, which leaves the crown as the reason for the refusal.
  Reserved(b).raw(emptyPolygon.data);
  WriteFile(Path("c1.rtd"), b.data);

  EXPECT_FALSE(data.LoadData());
  EXPECT_EQ(data.GetLoadStatus(), CaseLoadStatus::CaseFileBroken);
  // Tooth 1 had a good mesh and frame ahead of the bad crown. It must still be missing, so nothing
  // may be applied before the whole file has been read.
  EXPECT_EQ(Mouth()->GetToothObject(1), nullptr);
}

TEST_F(CaseFileGoldenTest, Version64HeaderSelectsLayoutOne) {
  Bytes b;
  std::string header(20, '\0');
  // Ten characters are copied without the terminator; the rest of the 20-byte field keeps the
  // zeros it was created with.
  std::memcpy(header.data(), "version 64", 10);
  b.raw(header).i32(12345);
  b.u8(0).u8(1).raw(Layout1Triangle());
  b.i32(0).i32(1);
  // Lower positions count from 16, so position 1 is tooth 17. The tooth and crown meshes use
  // layout 1 as well: the header governs every mesh in the file, not just the jaw.
  b.u8(0).u8(1).raw(Layout1Triangle()).raw(FrameBlock(1));  // lower positions 0, 1 (tooth 17)
  Reserved(b).raw(Layout1Triangle());
  WriteFile(Path("c1.rtd"), b.data);

  ASSERT_TRUE(data.LoadData());
  EXPECT_EQ(data.GetExistArch(), kLowerArch);
  ASSERT_NE(Mouth()->GetToothObject(17), nullptr);
  EXPECT_FLOAT_EQ(Mouth()->GetToothObject(17)->GetCrownPolyData()->GetPoint(1)[0], 2.0f);
}

TEST_F(CaseFileGoldenTest, WriterLayoutOfLowerOnlyCaseWithoutTeeth) {
  molvra::test::SyntheticCaseOptions options;
  options.upper = false;
  options.teeth = {};
  options.teeth.push_back(-1);  // no tooth at all
  molvra::test::BuildSyntheticCase(data, dir, "c1", options);
  ASSERT_TRUE(Mouth()->SaveRtdFile());
  const std::string file = ReadAll(Path("c1.rtd"));
  const std::string jaw = MeshBlock(Mouth()->GetArchObject(kLowerArch)->GetArchPolyData());
  Bytes expected;
  expected.u8(0).u8(1).raw(jaw).i32(0).i32(0).u8(0);  // a jaw with no teeth: one flag byte
  Reserved(expected);
  // The sizes are compared on their own so that a failure prints two numbers. The content goes
  // through `EXPECT_TRUE`, which keeps whole binary files out of the failure message.
  EXPECT_EQ(file.size(), expected.data.size());
  EXPECT_TRUE(file == expected.data);
}

TEST_F(CaseFileGoldenTest, ReducedCopyStartsWithFourZeroBytes) {
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {3, 19};
  molvra::test::BuildSyntheticCase(data, dir, "c1", options);
  ASSERT_TRUE(Mouth()->SaveSrtdFile());
  const std::string file = ReadAll(Path("c1.srtd"));

  // Every mesh reduced by 90 percent, whatever its size; teeth carry no frame
  // block, and nothing follows the entries (no reserved fields, no crowns).
  auto reduced = [](vtkPolyData* mesh) {
    vtkNew<vtkQuadricDecimation> decimation;
    decimation->SetInputData(mesh);
    // The expected bytes come from running the same filter with the same target here, so the saved
    // mesh has to match exactly and not just in size.
    decimation->SetTargetReduction(0.9f);
    decimation->Update();
    vtkPolyData* out = decimation->GetOutput();
    // Makes sure that a real reduction took place. Of 1000 triangles about 100 should remain, and
    // anything from 200 up fails.
    EXPECT_LT(out->GetNumberOfPolys(), mesh->GetNumberOfPolys() / 5);
    // The filter owns its output, so the mesh is turned into bytes before `decimation` goes out of
    // scope.
    return MeshBlock(out);
  };
  Bytes expected;
  expected.i32(0).u8(1).u8(1);
  expected.raw(reduced(Mouth()->GetArchObject(kUpperArch)->GetArchPolyData()));
  expected.raw(reduced(Mouth()->GetArchObject(kLowerArch)->GetArchPolyData()));
  expected.i32(1).i32(1);
  expected.u8(0).u8(0).u8(0).u8(1).raw(reduced(Mouth()->GetToothObject(3)->GetToothPolyData()));
  // Tooth 19 is lower position 19 - 16 = 3, so both jaws show the same pattern of three absent
  // positions and one present.
  expected.u8(0).u8(0).u8(0).u8(1).raw(reduced(Mouth()->GetToothObject(19)->GetToothPolyData()));
  EXPECT_EQ(file.size(), expected.data.size());
  EXPECT_TRUE(file == expected.data);
}

TEST_F(CaseFileGoldenTest, EntriesStopAtTheToothCount) {
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {3};
  options.lower = false;
  molvra::test::BuildSyntheticCase(data, dir, "c1", options);
  ASSERT_TRUE(Mouth()->SaveRtdFile());
  const std::string file = ReadAll(Path("c1.rtd"));
  ToothObject* tooth = Mouth()->GetToothObject(3);
  Bytes expected;
  // One upper tooth and no lower jaw. The lower side therefore adds neither a mesh nor presence
  // bytes, only its zero flag and zero count.
  expected.u8(1).u8(0).raw(MeshBlock(Mouth()->GetArchObject(kUpperArch)->GetArchPolyData())).i32(1).i32(0);
  expected.u8(0).u8(0).u8(0).u8(1).raw(MeshBlock(tooth->GetToothPolyData()));
  std::ostringstream frame;
  tooth->GetCoordinateSystem()->WriteToFile(frame);
  expected.raw(frame.str());
  Reserved(expected).raw(MeshBlock(tooth->GetCrownPolyData()));
  EXPECT_TRUE(file == expected.data);
}

TEST_F(CaseFileGoldenTest, PositionRecordIs274Bytes) {
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {5};
  molvra::test::BuildSyntheticCase(data, dir, "c1", options);
  ASSERT_TRUE(Mouth()->SaveEnvironmentStateBeforeClose());
  // A record is its flag (1), a matrix of 16 doubles (128), one byte, and six vectors of 24 bytes
  // (144), which makes 274. The whole file comes to 573 bytes.
  const std::string file = ReadAll(Path("UserDataInfo/EnvironmentStateBeforeClose.dat"));
  // version, 16 jaw pairs, 31 absent teeth, one record, two empty cap blocks
  EXPECT_EQ(file.size(), 4u + 256u + 31u + 274u + 8u);
  std::int32_t version = 0;
  std::memcpy(&version, file.data(), 4);
  EXPECT_EQ(version, 5);
  // The version and the jaw matrices take 260 bytes. Teeth 1 to 4 are absent and take one byte
  // each, so tooth 5's flag is at 264.
  EXPECT_EQ(file[4 + 256 + 4], 1);  // tooth 5's flag
}

TEST_F(CaseFileGoldenTest, MouthCoordinateFileIs128Bytes) {
  // The return value is ignored because no case file exists yet; the call is made only for its
  // effect on the mouth transform.
  data.LoadData();  // sets the mouth transform from the (absent) jaws
  // A turn about z and a translation: every element differs from the identity's.
  const double elements[16] = {0, -1, 0, 1.5, 1, 0, 0, -2.25, 0, 0, 1, 3, 0, 0, 0, 1};
  Mouth()->GetMouthTransform()->SetMatrix(elements);
  ASSERT_TRUE(Mouth()->SaveMouthCoordinateInfo());
  Bytes expected;
  // The translation sits at elements 3, 7 and 11. A writer that stored the matrix column by column
  // would put it at 12 to 14 and fail the comparison.
  for (double e : elements) expected.f64(e);  // row by row
  const std::string file = ReadAll(Path("UserDataInfo/MouthCoordinateInfo.dat"));
  ASSERT_EQ(file.size(), 128u);
  EXPECT_TRUE(file == expected.data);
}

TEST_F(CaseFileGoldenTest, FeatureFileWriterLayout) {
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {1, 8, 17, 18, 19, 30};
  molvra::test::BuildSyntheticCase(data, dir, "c1", options);
  // With the flag cleared, tooth 18 must get neither a presence flag nor a record, although the
  // tooth itself is in the case.
  Mouth()->GetToothFeatureObject(18)->SetIsToothLongAxisExist(false);
  ASSERT_TRUE(Mouth()->SaveAngleCalBowData());

  // Upper index k is tooth k, lower index k is tooth k + 17; records 17..19
  // carry the lower flags of records 0..2 (teeth 17, 18, 19) as upper flags.
  std::uint8_t upperFlag[20] = {}, lowerFlag[20] = {};
  upperFlag[1] = upperFlag[8] = 1;
  lowerFlag[0] = lowerFlag[2] = lowerFlag[13] = 1;  // teeth 17, 19, 30
  // Flags 17 to 19 repeat lower flags and bring no records of their own. Seven flags are set in
  // the expected file, but only five records follow.
  upperFlag[17] = 1;                                // tooth 17
  upperFlag[18] = 0;                                // tooth 18 has no feature record
  upperFlag[19] = 1;                                // tooth 19
  Bytes expected;
  for (int k = 0; k < 20; ++k) expected.i32(0).i32(0).u8(upperFlag[k]).u8(lowerFlag[k]).i32(-100).i32(-100);
  expected.i32(3);
  // Each record is a line block and 12 vectors, 288 bytes after the line. The FA point and the
  // edge direction are written more than once, so the repeats belong to the layout and cannot be
  // dropped.
  auto record = [&](ToothID id) {
    ToothFeatureObject* f = Mouth()->GetToothFeatureObject(id);
    auto v = [&](const CVector3d& p) { expected.vec(p[0], p[1], p[2]); };
    expected.raw(LineBlock(f->GetFeaturePolyData()));
    for (int i = 0; i < 3; ++i) v(f->GetPoint(i));
    v(f->GetFAPoint());
    v(f->GetToothFACCDirection());
    v(f->GetToothEdgeDirection());
    v(f->GetFAPoint());
    v(f->GetToothEdgeDirection());
    v(f->GetFAPoint());
    v(f->GetToothEdgeMiddlePoint());
    v(f->GetEdgeLineTwoEndPoints()[0]);
    v(f->GetEdgeLineTwoEndPoints()[1]);
  };
  // The order follows k, not the tooth id, with the upper and lower jaws mixed. Tooth 17 comes
  // first as lower index 0, and tooth 30 last as index 30 - 17 = 13.
  for (ToothID id : {17, 1, 19, 8, 30}) record(id);  // k = 0 lower, 1 upper, 2 lower, 8 upper, 13 lower
  const std::string file = ReadAll(Path("UserDataInfo/AngleCalBowData.dat"));
  EXPECT_EQ(file.size(), expected.data.size());
  EXPECT_TRUE(file == expected.data);
}

TEST_F(CaseFileGoldenTest, ToothBaseWriterLayout) {
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {1, 5, 16, 17, 32};
  molvra::test::BuildSyntheticCase(data, dir, "c1", options);
  // Tooth 5 stays in the case but loses its boundary points. Its flag must then be 0 and its line
  // left out, which shows that the flag depends on the line and not on the tooth.
  Mouth()->GetToothObject(5)->SetBoundaryLine(vtkSmartPointer<vtkPolyData>::New());
  ASSERT_EQ(Mouth()->GetToothObject(5)->GetBoundaryLinePolyData()->GetNumberOfPoints(), 0);
  ASSERT_TRUE(Mouth()->SaveCmvCreateTeethBase());

  Bytes expected;
  // Pair j: upper tooth j, lower tooth 16 + j. Pair 0 would name tooth 16 as
  // a lower one and is always 0; tooth 5's line is empty.
  expected.u8(0).u8(0);  // pair 0
  expected.u8(1).u8(1);  // pair 1: teeth 1 and 17
  for (int j = 2; j <= 15; ++j) expected.u8(0).u8(0);
  expected.u8(1).u8(1);  // pair 16: teeth 16 and 32
  for (int j = 17; j < 20; ++j) expected.u8(0).u8(0);
  expected.u8(1).u8(1);  // both jaws, always
  // 304 integers of 4 bytes give the 1216 reserved bytes. The six zero doubles after them fill the
  // space of two points, ahead of the direction.
  for (int i = 0; i < (50 + 100 + 2) * 2; ++i) expected.i32(0);
  for (int i = 0; i < 6; ++i) expected.f64(0.0);
  expected.vec(0.0, 1.0, 0.0);
  for (int jaw = 0; jaw < 2; ++jaw) {  // an empty line block: no points, no vertices, no lines
    // An empty line block takes 4 + 1 + 4 + 16 = 25 bytes, and both jaws get one even though it
    // carries nothing.
    expected.raw("KVPL").u8(1).i32(0);
    expected.i32(0).i32(0).i32(0).i32(0);
  }
  // The lines follow ascending tooth ids, all upper ones before the lower ones, while the flags
  // above go pair by pair.
  for (ToothID id : {1, 16, 17, 32}) expected.raw(LineBlock(Mouth()->GetToothObject(id)->GetBoundaryLinePolyData()));
  const std::string file = ReadAll(Path("UserDataInfo/CmvCreateTeethBase.dat"));
  EXPECT_EQ(file.size(), expected.data.size());
  EXPECT_TRUE(file == expected.data);
}

TEST_F(CaseFileGoldenTest, FeatureFileBeforeVersion3HasNoEdgePoints) {
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {8};
  molvra::test::BuildSyntheticCase(data, dir, "c1", options);
  ToothFeatureObject* feature = Mouth()->GetToothFeatureObject(8);
  // The edge point must differ from zero before the load. Otherwise the zero expected afterwards
  // could simply be the value it already had.
  ASSERT_GT(feature->GetToothEdgeMiddlePoint().Length(), 0.0);

  Bytes b;
  // No version number follows the rows, and the last row ends in 0 where the others have -100.
  for (int k = 0; k < 20; ++k) b.i32(7).i32(0).u8(k == 8 ? 1 : 0).u8(0).i32(-100).i32(k == 19 ? 0 : -100);
  b.raw(LineBlock(Triangle(0)));
  b.vec(1, 1, 1).vec(2, 2, 2).vec(3, 3, 3);
  // Six vectors instead of nine: the edge middle point and the two edge ends are missing. The
  // first vector is the FA point and the second the FACC direction, as the checks below confirm.
  b.vec(4, 5, 6).vec(0, 0, 3).vec(1, 0, 0).vec(9, 9, 9).vec(0, 1, 0).vec(7, 7, 7);
  WriteFile(Path("UserDataInfo/AngleCalBowData.dat"), b.data);

  ASSERT_TRUE(Mouth()->LoadAngleCalBowData());
  EXPECT_EQ(feature->GetFAPoint(), CVector3d(4, 5, 6));
  EXPECT_EQ(feature->GetToothFACCDirection(), CVector3d(0, 0, 3));  // upper: as stored
  EXPECT_EQ(feature->GetToothEdgeMiddlePoint(), CVector3d(0, 0, 0));
  EXPECT_EQ(feature->GetEdgeLineTwoEndPoints()[1], CVector3d(0, 0, 0));
}

TEST_F(CaseFileGoldenTest, PositionFileVersion4ResetsJawTransforms) {
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {5};
  molvra::test::BuildSyntheticCase(data, dir, "c1", options);
  Bytes b;
  b.i32(4);
  // Version 4 goes straight from the version number to the tooth flags, with no jaw matrices. The
  // file is 4 + 32 + 8 = 44 bytes.
  for (int id = 1; id <= 32; ++id) b.u8(0);
  b.i32(0).i32(0);
  WriteFile(Path("UserDataInfo/EnvironmentStateBeforeClose.dat"), b.data);
  // Both flags start out true, so the false values checked below must have been set by the reader.
  bool upper = true, lower = true;
  ASSERT_TRUE(Mouth()->LoadEnvironmentStateBeforeClose(upper, lower));
  EXPECT_FALSE(upper);
  EXPECT_FALSE(lower);
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    vtkMatrix4x4* m = Mouth()->GetArchObject(arch)->GetArchTransform()->GetMatrix();
    EXPECT_TRUE(m->IsIdentity()) << arch;
  }
}

TEST_F(CaseFileGoldenTest, PositionRecordOfMissingToothIsSkipped) {
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {13};
  molvra::test::BuildSyntheticCase(data, dir, "c1", options);
  Bytes b;
  b.i32(5);
  for (int k = 0; k < 16; ++k) b.f64(k % 5 == 0 ? 1 : 0).f64(k % 5 == 0 ? 1 : 0);
  for (int id = 1; id <= 32; ++id) {
    if (id != 12 && id != 13) {
      b.u8(0);
      continue;
    }
    b.u8(1);
    // Each record carries its own id as x translation and as origin. Had the reader stopped before
    // tooth 12's data or applied it to tooth 13, the value found would not be 13.
    for (int k = 0; k < 16; ++k) b.f64(k % 5 == 0 ? 1 : (k == 3 ? id : 0));  // translation x = id
    b.u8(0).vec(id, 0, 0).vec(1, 0, 0).vec(0, 1, 0).vec(0, 0, 1).vec(0, 0, 0).vec(0, 0, 0);
  }
  b.i32(0).i32(0);
  WriteFile(Path("UserDataInfo/EnvironmentStateBeforeClose.dat"), b.data);
  // The starting values are the opposite of the expected ones. Only upper teeth have records here,
  // so upper must turn true and lower false.
  bool upper = false, lower = true;
  ASSERT_TRUE(Mouth()->LoadEnvironmentStateBeforeClose(upper, lower));
  EXPECT_TRUE(upper);
  EXPECT_FALSE(lower);
  CoordinateSystem* frame = Mouth()->GetToothObject(13)->GetCoordinateSystem();
  EXPECT_DOUBLE_EQ(frame->GetPoint(1)[0], 13.0);
  EXPECT_DOUBLE_EQ(frame->GetMatrix()->GetElement(0, 3), 13.0);
}

TEST_F(CaseFileGoldenTest, TypeFileShorterThanItsCountChangesNothing) {
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {3, 4};
  molvra::test::BuildSyntheticCase(data, dir, "c1", options);
  const int type3 = Mouth()->GetToothObject(3)->GetToothType();
  Bytes b;
  // The count announces two entries, 24 bytes in all, but the file ends after 16. The one complete
  // entry would give tooth 3 type 4 and must not be applied either.
  b.i32(0).i32(2).i32(3).i32(4);  // count 2, one entry
  WriteFile(Path("UserDataInfo/TeethTypeData.dat"), b.data);
  EXPECT_FALSE(Mouth()->LoadTeethTypeData());  // cut short: refused
  EXPECT_EQ(Mouth()->GetToothObject(3)->GetToothType(), type3);
}

TEST_F(CaseFileGoldenTest, DentalArchCounts) {
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {3, 19};
  molvra::test::BuildSyntheticCase(data, dir, "c1", options);
  DentalArchObject* upper = Mouth()->GetArchObject(kUpperArch)->GetDentalArchObject();
  DentalArchObject* lower = Mouth()->GetArchObject(kLowerArch)->GetDentalArchObject();
  auto archFile = [&](int a, int b, int c, int d) {
    Bytes bytes;
    bytes.i32(a).i32(b).i32(c).i32(d).u8(1).u8(1);
    // Enough pairs are written for the longer jaw. Upper points lie on the x axis and lower ones
    // on the y axis, so a swap of the jaws would show in the coordinates.
    for (int i = 0; i < std::max(a + c, b + d); ++i) bytes.vec(i, 0, 0).vec(0, i, 0);
    WriteFile(Path("UserDataInfo/DentalArchData.dat"), bytes.data);
  };

  archFile(4, 3, 3, 4);  // 7 and 7
  ASSERT_TRUE(Mouth()->LoadDentalArchData());
  ASSERT_EQ(upper->m_DentalArchPoints.size(), 7u);
  EXPECT_EQ(upper->m_DentalArchPoints[6], CVector3d(6, 0, 0));
  EXPECT_EQ(lower->m_DentalArchPoints[6], CVector3d(0, 6, 0));
  EXPECT_NE(upper->GetTeeth().count(3), 0u);
  EXPECT_NE(lower->GetTeeth().count(19), 0u);

  // The counter is read just before the load, so the check covers this load alone. Nine points are
  // accepted, but the arch is fitted anew and ends with seven points again.
  const int refits = upper->GetUpdateCount();
  archFile(5, 5, 4, 4);  // 9 and 9: refitted
  ASSERT_TRUE(Mouth()->LoadDentalArchData());
  EXPECT_EQ(upper->GetUpdateCount(), refits + 1);
  EXPECT_EQ(upper->m_DentalArchPoints.size(), 7u);

  // Each jaw gets 3 + 2 = 5 points, at 0 to 4 on its axis. Two midpoints bring the count to seven:
  // (0 + 1) / 2 = 0.5 and (3 + 4) / 2 = 3.5. In the reversed lower list the last one added, 3.5,
  // comes first.
  archFile(3, 3, 2, 2);  // 5 and 5: completed from the points held
  ASSERT_TRUE(Mouth()->LoadDentalArchData());
  ASSERT_EQ(upper->m_DentalArchPoints.size(), 7u);
  EXPECT_EQ(upper->m_DentalArchPoints[5], CVector3d(0.5, 0, 0));  // midpoint of held 0 and 1
  EXPECT_EQ(upper->m_DentalArchPoints[6], CVector3d(3.5, 0, 0));  // midpoint of held 3 and 4
  EXPECT_EQ(lower->m_DentalArchPoints[0], CVector3d(0, 3.5, 0));  // the lower list is reversed

  fs::remove(Path("UserDataInfo/DentalArchData.dat"));
  EXPECT_FALSE(Mouth()->LoadDentalArchData());
}

}  // namespace
