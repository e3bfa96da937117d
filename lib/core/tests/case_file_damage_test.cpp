// Truncated, flipped and random-byte variants of every case file kind, and
// values no case can hold: no crash, the model unchanged, the reader false.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <cmath>
#include <limits>
#include <random>

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "arch/DentalArchObject.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "korvel/CPolydataMethods.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"
#include "CaseFileBytes.h"
#include "CaseSignature.h"

namespace fs = std::filesystem;

namespace {

// One row of the table that the state file test walks. `name` appears in failure messages, and
// `load` wraps the matching reader so that readers with different signatures can be called the
// same way.
struct FileKind {
  const char* name;
  const char* file;  // relative to the case folder
  // Loads the file into the mouth and returns the reader's result.
  std::function<bool(MouthObject*)> load;
};

const FileKind kKinds[] = {
    {"types", "UserDataInfo/TeethTypeData.dat", [](MouthObject* m) { return m->LoadTeethTypeData(); }},
    {"features", "UserDataInfo/AngleCalBowData.dat", [](MouthObject* m) { return m->LoadAngleCalBowData(); }},
    {"boundaries", "UserDataInfo/CmvCreateTeethBase.dat", [](MouthObject* m) { return m->LoadCmvCreateTeethBase(); }},
    {"positions", "UserDataInfo/EnvironmentStateBeforeClose.dat",
     [](MouthObject* m) {
       // The reader needs two output flags. They are dropped here because the damage tests judge
       // only the return value and the model.
       bool upper = false, lower = false;
       return m->LoadEnvironmentStateBeforeClose(upper, lower);
     }},
    {"dental arch", "UserDataInfo/DentalArchData.dat", [](MouthObject* m) { return m->LoadDentalArchData(); }},
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// What the case files carry, with the dental arch control points.
std::string ModelSignature(MouthObject* mouth) {
  std::ostringstream s;
  s << CaseSignature(mouth);
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    s << "arch " << arch;
    // The control points are appended because the tests treat a refused arch file differently from
    // the others: the arches are regenerated, and this part of the text is what shows it.
    for (const CVector3d& p : mouth->GetArchObject(arch)->GetDentalArchObject()->m_DentalArchPoints)
      s << " (" << p[0] << ',' << p[1] << ',' << p[2] << ')';
    s << '\n';
  }
  return s.str();
}

// The finite check has to stand beside the limit check: a comparison with NaN is false, so
// `fabs(v) > limit` alone would let NaN pass. A value exactly at the limit is accepted.
bool Plausible(const double* v, int count) {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(v[i]) || std::fabs(v[i]) > CPolydataMethods::kMaxCoordinate) return false;
  return true;
}

// A null mesh counts as plausible, since the loop condition tests the pointer before asking for
// the point count. A tooth without a crown mesh therefore raises no complaint.
bool MeshIsPlausible(vtkPolyData* mesh) {
  for (vtkIdType i = 0; mesh && i < mesh->GetNumberOfPoints(); ++i)
    if (!Plausible(mesh->GetPoint(i), 3)) return false;
  return true;
}

// The first value of a loaded case that no case can hold, or empty.
std::string ImplausibleValue(MouthObject* mouth) {
  for (ArchType arch : {kUpperArch, kLowerArch})
    if (!MeshIsPlausible(mouth->GetArchObject(arch)->GetArchPolyData())) return "jaw mesh " + std::to_string(arch);
  // Tooth ids run from 1 to 32 over both jaws, and absent teeth are skipped. The returned text
  // names the first bad part, so a failed comparison with "" tells where to look.
  for (ToothID id = 1; id <= 32; ++id) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth) continue;
    const std::string name = "tooth " + std::to_string(id);
    if (!MeshIsPlausible(tooth->GetToothPolyData())) return name + " mesh";
    if (!MeshIsPlausible(tooth->GetCrownPolyData())) return name + " crown";
    CoordinateSystem* frame = tooth->GetCoordinateSystem();
    for (const CVector3d& v : {frame->GetPoint(1), frame->GetAxis1(), frame->GetAxis2(), frame->GetAxis3()})
      if (!Plausible(v.Data(), 3)) return name + " frame";
    // The 4x4 elements lie contiguously in memory, so the address of the first one serves as an
    // array of 16 doubles.
    if (!Plausible(&frame->GetMatrix()->Element[0][0], 16)) return name + " matrix";
  }
  return "";
}

// A seven-point arch for each jaw, as no writer of this program makes one.
std::string DentalArchFile() {
  CaseFileBytes b;
  // The four counts are read crosswise: upper has 4 + 3 points (first and third), lower 3 + 4
  // (second and fourth). With the two flag bytes the header is 4 * 4 + 2 = 18 bytes, an offset
  // that the arch point test relies on.
  b.i32(4).i32(3).i32(3).i32(4).u8(1).u8(1);
  // Upper and lower points alternate, 24 bytes each, so pair i starts at 18 + 48 * i and the whole
  // file is 18 + 7 * 48 = 354 bytes.
  for (int i = 0; i < 7; ++i) b.vec(i, 2.0 * i, -1).vec(-i, 0.5 * i, 1);
  return b.data;
}

// A file that cannot be opened yields an empty string, which is why the state file test asserts
// that the good bytes are not empty before it damages them.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and a load on
// the next line sees all the bytes. Existing content is truncated first.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The model after loading without the arch file; the good file is back in
// place and loaded again afterwards.
std::string NoArchFileSignature(MouthObject* mouth, const std::string& path, const std::string& good) {
  // The signature must be taken between the two loads. The first load, with no file, regenerates
  // the arches from the teeth; the second puts the file's own points back, so the caller finds
  // disk and model as they were.
  fs::remove(path);
  mouth->LoadDentalArchData();
  const std::string signature = ModelSignature(mouth);
  WriteFile(path, good);
  mouth->LoadDentalArchData();
  return signature;
}

// Cut points: every byte of the first 64, then a spread over the rest.
std::vector<size_t> CutPoints(size_t size) {
  std::vector<size_t> cuts;
  for (size_t i = 0; i < std::min<size_t>(size, 64); ++i) cuts.push_back(i);
  // The loop stops short of size - 1, which the line after it adds. For the 354-byte arch file the
  // step is 354 / 97 = 3, giving cuts at 64, 67, ... 352 and then 353. Every cut is smaller than
  // the size, so a cut variant is always shorter than the good file.
  for (size_t i = 64; i + 1 < size; i += std::max<size_t>(1, size / 97)) cuts.push_back(i);
  if (size > 0) cuts.push_back(size - 1);
  return cuts;
}

// Cut variants come first, then 24 random files and 6 with large counts. The last two groups keep
// the full length, and callers tell them from cuts by size alone.
std::vector<std::string> Variants(const std::string& good) {
  std::vector<std::string> variants;
  for (size_t cut : CutPoints(good.size())) variants.push_back(good.substr(0, cut));
  // The fixed seed gives the same bytes on each run, so a failure can be reproduced.
  std::mt19937 random(1234);
  for (int i = 0; i < 24; ++i) {
    std::string bytes(good.size(), '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    variants.push_back(bytes);
  }
  // Large counts in the first fields.
  for (int i = 0; i < 6; ++i) {
    std::string bytes = good;
    // Variant i overwrites bytes 4i to 4i + 3, which as a 32-bit integer read 0x7f7f7f7f, or
    // 2139062143. The bound on b keeps a file shorter than 24 bytes from being written past its
    // end.
    for (size_t b = 0; b < 4 && b + 4 * i < bytes.size(); ++b) bytes[b + 4 * i] = '\x7f';
    variants.push_back(bytes);
  }
  return variants;
}

// Each test starts with a synthetic case in memory and a good copy of every file kind on disk, in
// a temporary folder of its own. A failed assertion in SetUp keeps the test body from running.
class CaseFileDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = molvra::test::MakeTempDir("case-damage");
    molvra::test::SyntheticCaseOptions options;
    // Later tests depend on these ids: 3 and 4 for the type codes, 3 for positions and the first
    // boundary line, 8 for the features.
    options.teeth = {3, 4, 5, 8, 9, 19, 24, 25};
    molvra::test::BuildSyntheticCase(data, dir, "c1", options);
    MouthObject* mouth = data.GetMouthObject();
    ASSERT_TRUE(mouth->SaveRtdFile());
    ASSERT_TRUE(mouth->SaveTeethTypeData());
    ASSERT_TRUE(mouth->SaveAngleCalBowData());
    ASSERT_TRUE(mouth->SaveCmvCreateTeethBase());
    ASSERT_TRUE(mouth->SaveEnvironmentStateBeforeClose());
    WriteFile(dir + "/UserDataInfo/DentalArchData.dat", DentalArchFile());
    // Loading the handmade file puts its seven points into the model, so signatures taken
    // afterwards describe a model that agrees with the files on disk.
    ASSERT_TRUE(mouth->LoadDentalArchData());
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string dir;
  MolvraData data;
};

TEST_F(CaseFileDamageTest, StateFilesLeaveTheModelUnchanged) {
  MouthObject* mouth = data.GetMouthObject();
  const std::string before = ModelSignature(mouth);
  for (const FileKind& kind : kKinds) {
    const std::string path = dir + "/" + kind.file;
    const std::string good = ReadAll(path);
    ASSERT_FALSE(good.empty()) << kind.name;
    // A refused arch file counts as a missing one: the arches are generated
    // from the teeth. Every other refused file changes nothing.
    std::string expected = before;
    if (kind.file == std::string("UserDataInfo/DentalArchData.dat")) {
      expected = NoArchFileSignature(mouth, path, good);
      // If the generated arches equalled those of the file, a refused arch file could not be told
      // from one that was ignored, and the comparison below would prove nothing.
      ASSERT_NE(expected, before);
    }
    for (const std::string& bytes : Variants(good)) {
      WriteFile(path, bytes);
      const bool result = kind.load(mouth);
      // A full-length variant may be a valid file with other values: it only
      // must not crash. A cut one is refused and changes nothing.
      if (bytes.size() >= good.size()) {
        EXPECT_EQ(ImplausibleValue(mouth), "") << kind.name;
        // An accepted variant may have changed the model, so the good file is written back and
        // reloaded. Without this the next kind would be compared with `before` while the model
        // still held random values.
        WriteFile(path, good);
        ASSERT_TRUE(kind.load(mouth)) << kind.name;
        continue;
      }
      EXPECT_FALSE(result) << kind.name << " cut at " << bytes.size();
      ASSERT_EQ(FirstDifference(ModelSignature(mouth), expected), "") << kind.name << " cut at " << bytes.size();
    }
    // The loop may end with a damaged file on disk; the good one is put back so that later kinds
    // run against an intact case.
    WriteFile(path, good);
  }
}

TEST_F(CaseFileDamageTest, DamagedCaseFileLoadsNothing) {
  const std::string path = dir + "/c1.rtd";
  const std::string good = ReadAll(path);
  for (const std::string& bytes : Variants(good)) {
    WriteFile(path, bytes);
    // A new object for each variant makes sure that nothing from an earlier load can hide what
    // this one left behind.
    MolvraData fresh;
    fresh.SetWorkPath(dir + "/");
    fresh.SetCaseId("c1");
    const bool loaded = fresh.LoadData();
    if (!loaded) {
      EXPECT_EQ(fresh.GetLoadStatus(), CaseLoadStatus::CaseFileBroken) << bytes.size();
      EXPECT_EQ(fresh.GetExistArch(), kNoArch);
      EXPECT_EQ(fresh.GetMouthObject()->GetArchObject(kUpperArch)->GetToothCount(), 0);
    }
    // Only cut files must be refused. A random or large-count variant has the full length and may
    // load, so no result is demanded of it.
    if (bytes.size() < good.size()) EXPECT_FALSE(loaded) << "cut at " << bytes.size();
    EXPECT_EQ(ReadAll(path), bytes);  // never rewritten by a load
  }
}

TEST_F(CaseFileDamageTest, SingleByteFlipsNeverLoadImpossibleValues) {
  const std::string path = dir + "/c1.rtd";
  const std::string good = ReadAll(path);
  std::mt19937 random(20261226);
  // Both ends of the distribution are inclusive, hence size - 1 as the last position.
  std::uniform_int_distribution<size_t> position(0, good.size() - 1);
  int loaded = 0;
  for (int flip = 0; flip < 500; ++flip) {
    std::string bytes = good;
    const size_t at = position(random);
    // The mask lies between 1 and 255 and is never 0, so the byte always changes. A remainder of 0
    // gives mask 1, which flips the lowest bit; 254 gives 255, which flips all eight.
    bytes[at] = static_cast<char>(bytes[at] ^ static_cast<char>(1 + random() % 255));
    WriteFile(path, bytes);
    MolvraData fresh;
    fresh.SetWorkPath(dir + "/");
    fresh.SetCaseId("c1");
    if (!fresh.LoadData()) {
      EXPECT_EQ(fresh.GetExistArch(), kNoArch) << "byte " << at;
      continue;
    }
    ++loaded;
    ASSERT_EQ(ImplausibleValue(fresh.GetMouthObject()), "") << "byte " << at << " loaded";
  }
  // Guards the test itself: if the reader refused all 500 files, the plausibility check above
  // would never run and the test would pass without having shown anything.
  EXPECT_GT(loaded, 0);  // flips inside values that stay plausible still load
}

TEST_F(CaseFileDamageTest, ImplausibleFrameValueRefusesTheCaseFile) {
  // One upper tooth (2): its frame block starts right behind its mesh block.
  auto triangle = [](double z) {
    vtkNew<vtkPoints> points;
    points->InsertNextPoint(0, 0, z);
    points->InsertNextPoint(1, 0, z);
    points->InsertNextPoint(0, 1, z);
    vtkNew<vtkCellArray> cells;
    const vtkIdType ids[3] = {0, 1, 2};
    cells->InsertNextCell(3, ids);
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    mesh->SetPoints(points);
    mesh->SetPolys(cells);
    std::ostringstream out;
    CPolydataMethods::WritepdInToFile(out, mesh, 0);
    return out.str();
  };
  CaseFileBytes b;
  // Upper jaw only, one upper tooth and no lower one. The presence bytes 0, 0, 1 stand for
  // positions 0, 1 and 2, and the tooth's mesh follows its own byte directly.
  b.u8(1).u8(0).raw(triangle(0)).i32(1).i32(0).u8(0).u8(0).u8(1).raw(triangle(1));
  const size_t frame = b.data.size();
  b.u8(0);
  // The frame block is one byte and 62 doubles, 497 bytes in all. Double n therefore starts at
  // `frame + 1 + 8 * n`, the formula used for damaging it below.
  for (int i = 0; i < 62; ++i) b.f64(i % 5 == 0 ? 1.0 : 0.0);
  for (int i = 0; i < 40; ++i) b.i32(-1).i32(-1).i32(-1).u8(0);
  for (int i = 0; i < 50; ++i) b.i32(-1);
  b.raw(triangle(2));
  const std::string path = dir + "/c1.rtd";
  struct Case {
    int value;  // index of the double in the block
    double number;
    bool loads;
  };
  // The rows for 10 and 61 come both refused and accepted, which shows that the value decides and
  // not its place. -99999 loads and 1.5e5 does not, so the limit lies between those magnitudes; 61
  // is the last double of the block.
  const Case cases[] = {{0, -2.9e240, false}, {3, kNaN, false},     {10, 5e303, false}, {20, -kInfinity, false},
                        {61, 1.5e5, false},   {10, -99999.0, true}, {61, 0.25, true}};
  for (const Case& c : cases) {
    CaseFileBytes file = b;
    file.PutF64(frame + 1 + 8 * c.value, c.number);
    WriteFile(path, file.data);
    MolvraData fresh;
    fresh.SetWorkPath(dir + "/");
    fresh.SetCaseId("c1");
    EXPECT_EQ(fresh.LoadData(), c.loads) << c.value << " = " << c.number;
    // The return value alone is not enough: a refused file must also leave no tooth 2 behind, and
    // an accepted one must have created it.
    EXPECT_EQ(fresh.GetMouthObject()->GetToothObject(2) != nullptr, c.loads) << c.value;
  }
}

TEST_F(CaseFileDamageTest, ImplausiblePositionValuesAreRefused) {
  // Version 5, both jaw matrices, then tooth 3 of the case; others absent.
  CaseFileBytes b;
  b.i32(5);
  // The two jaw matrices are interleaved element by element. Upper element k sits at 4 + 16k and
  // the lower one 8 bytes later, so the map below aims at byte 52 for upper element 3 and at 108
  // for lower element 6.
  for (int k = 0; k < 16; ++k) b.f64(k % 5 == 0 ? 1 : 0).f64(k % 5 == 0 ? 1 : 0);
  std::map<std::string, size_t> at = {{"upper jaw translation", 4 + 16 * 3}, {"lower jaw element", 4 + 16 * 6 + 8}};
  for (ToothID id = 1; id <= 32; ++id) {
    b.u8(id == 3 ? 1 : 0);
    if (id != 3) continue;
    // The matrix is stored row by row, so element 7 is the y translation, 56 bytes into it. The
    // other offsets are likewise noted just before their vector is appended, each aimed at one
    // component.
    at["tooth matrix translation"] = b.data.size() + 8 * 7;
    for (int k = 0; k < 16; ++k) b.f64(k % 5 == 0 ? 1 : (k == 3 ? 2.5 : 0));
    b.u8(0);
    at["origin"] = b.data.size();
    b.vec(2.5, 0, 0);
    at["first axis"] = b.data.size() + 8;
    b.vec(1, 0, 0).vec(0, 1, 0).vec(0, 0, 1);
    at["edge point"] = b.data.size() + 16;
    b.vec(0, 0, 5);
    at["root point"] = b.data.size();
    b.vec(0, 0, -5);
  }
  b.i32(0).i32(0);
  const std::string path = dir + "/UserDataInfo/EnvironmentStateBeforeClose.dat";
  MouthObject* mouth = data.GetMouthObject();
  WriteFile(path, b.data);
  bool upper = false, lower = false;
  // The clean load shows that the file itself is acceptable, so later refusals come from the one
  // changed value. It also brings the model to the file's values before the reference signature is
  // taken.
  ASSERT_TRUE(mouth->LoadEnvironmentStateBeforeClose(upper, lower));  // the clean file loads
  const std::string before = ModelSignature(mouth);
  for (const auto& field : at) {
    for (double value : {kNaN, 5e303, -5e303, kInfinity, -1.5e5}) {
      CaseFileBytes file = b;
      file.PutF64(field.second, value);
      WriteFile(path, file.data);
      EXPECT_FALSE(mouth->LoadEnvironmentStateBeforeClose(upper, lower)) << field.first << " = " << value;
      ASSERT_EQ(FirstDifference(ModelSignature(mouth), before), "") << field.first << " = " << value;
    }
  }
}

TEST_F(CaseFileDamageTest, ImplausibleFeatureValuesAreRefused) {
  // One record, of upper tooth 8, in a version-3 file.
  CaseFileBytes b;
  // Each row takes 18 bytes, so the version number starts at byte 360. The single flag in row 8
  // announces the one record that follows.
  for (int k = 0; k < 20; ++k) b.i32(0).i32(0).u8(k == 8 ? 1 : 0).u8(0).i32(-100).i32(-100);
  b.i32(3);
  vtkNew<vtkPolyData> line;
  vtkNew<vtkPoints> points;
  points->InsertNextPoint(1, 2, 3);
  points->InsertNextPoint(4, 5, 6);
  line->SetPoints(points);
  std::ostringstream lineBlock;
  CPolydataMethods::WriteLinepdInToFile(lineBlock, line, 0);
  const size_t linePoint = b.data.size() + 4 + 1 + 4 + 8;  // y of its first point
  b.raw(lineBlock.str());
  const size_t vectors = b.data.size();
  for (int v = 0; v < 12; ++v) b.vec(v, 1, 0.5);  // three points, vectors 1..7, 8a, 8b
  const std::string path = dir + "/UserDataInfo/AngleCalBowData.dat";
  MouthObject* mouth = data.GetMouthObject();
  WriteFile(path, b.data);
  ASSERT_TRUE(mouth->LoadAngleCalBowData());  // the clean file loads
  const std::string before = ModelSignature(mouth);
  std::vector<size_t> offsets = {linePoint};
  // The component moves on with the vector, v % 3 picking x, y or z, so each of the 12 vectors is
  // damaged once. Vector 4 is hit at 24 * 4 + 8 = 104 bytes from the first.
  for (int v = 0; v < 12; ++v) offsets.push_back(vectors + 24 * v + 8 * (v % 3));
  for (size_t offset : offsets) {
    for (double value : {kNaN, 5e303, -5e303, -kInfinity}) {
      CaseFileBytes file = b;
      file.PutF64(offset, value);
      WriteFile(path, file.data);
      EXPECT_FALSE(mouth->LoadAngleCalBowData()) << "offset " << offset << " = " << value;
      ASSERT_EQ(FirstDifference(ModelSignature(mouth), before), "") << "offset " << offset << " = " << value;
    }
  }
}

TEST_F(CaseFileDamageTest, TypeCodesBeyondTheKnownOnesAreRefused) {
  struct Case {
    std::int32_t type;
    bool accepted;
  };
  // The rows sit on both sides of each end of the accepted range: -1 and 0 at the bottom, 6 and 7
  // at the top, with the integer extremes added.
  const Case cases[] = {{std::numeric_limits<std::int32_t>::min(), false},
                        {-1, false},
                        {0, true},
                        {2, true},
                        {6, true},
                        {7, false},
                        {16384, false},
                        {std::numeric_limits<std::int32_t>::max(), false}};
  MouthObject* mouth = data.GetMouthObject();
  const std::string path = dir + "/UserDataInfo/TeethTypeData.dat";
  for (const Case& c : cases) {
    // Both teeth are reset for every row, because an accepted row leaves new types behind and a
    // refused one is recognised by the 3 still standing.
    mouth->GetToothObject(3)->SetToothType(3);
    mouth->GetToothObject(4)->SetToothType(3);
    CaseFileBytes b;
    b.i32(0).i32(2).i32(3).i32(4).i32(4).i32(c.type);  // tooth 3 a bridge, tooth 4 the row's code
    WriteFile(path, b.data);
    EXPECT_EQ(mouth->LoadTeethTypeData(), c.accepted) << c.type;
    // Tooth 3's entry is valid and comes first, yet it must not be applied when the entry for
    // tooth 4 is bad. A reader that stored types while still reading would fail here.
    EXPECT_EQ(mouth->GetToothObject(3)->GetToothType(), c.accepted ? 4 : 3) << c.type;
    EXPECT_EQ(mouth->GetToothObject(4)->GetToothType(), c.accepted ? c.type : 3) << c.type;
  }
}

TEST_F(CaseFileDamageTest, ImplausibleToothBaseValuesAreRefused) {
  // Flags 40, present bytes 2, reserved 1216, two points 48, direction 24,
  // two empty jaw line blocks of 25, then the first boundary line (tooth 3).
  const std::string path = dir + "/UserDataInfo/CmvCreateTeethBase.dat";
  const std::string good = ReadAll(path);
  // The sum is 1306, and the first boundary line then starts at 1306 + 24 + 50 = 1380. The check
  // for the tag "KVPL" there catches a layout change before bytes are damaged in the wrong place.
  const size_t direction = 40 + 2 + 1216 + 48;
  const size_t line = direction + 24 + 2 * 25;
  ASSERT_EQ(good.substr(line, 4), "KVPL");
  const bool floatPoints = good[line + 4] == 0;
  MouthObject* mouth = data.GetMouthObject();
  const std::string before = ModelSignature(mouth);
  for (double value : {kNaN, 5e303, -kInfinity}) {
    CaseFileBytes inDirection;
    inDirection.raw(good);
    inDirection.PutF64(direction + 8, value);
    std::string inLine = good;
    // Nine bytes precede the points: the tag (4), the precision byte (1) and the point count (4).
    // The y value is then 4 or 8 bytes further on, depending on the precision read above.
    const size_t y = line + 9 + (floatPoints ? 4 : 8);  // y of the line's first point
    CaseFileBytes field;
    floatPoints ? field.f32(static_cast<float>(value)) : field.f64(value);
    inLine.replace(y, field.data.size(), field.data);
    // The two variants carry the bad value in one place each, so both the direction and the line
    // points must be checked by the reader.
    for (const std::string& bytes : {inDirection.data, inLine}) {
      WriteFile(path, bytes);
      EXPECT_FALSE(mouth->LoadCmvCreateTeethBase()) << value;
      ASSERT_EQ(FirstDifference(ModelSignature(mouth), before), "") << value;
    }
  }
}

TEST_F(CaseFileDamageTest, ImplausibleDentalArchPointIsRefused) {
  MouthObject* mouth = data.GetMouthObject();
  DentalArchObject* upper = mouth->GetArchObject(kUpperArch)->GetDentalArchObject();
  const std::string path = dir + "/UserDataInfo/DentalArchData.dat";
  const std::string before = NoArchFileSignature(mouth, path, ReadAll(path));
  for (double value : {kNaN, 5e303, -kInfinity}) {
    CaseFileBytes file;
    file.raw(DentalArchFile());
    // This is 18 + 192 + 24 + 8 = 242: header, four full pairs, the upper point of pair 4, then
    // the x of its lower point. The good value there is 0.5 * 4 = 2.
    file.PutF64(18 + 48 * 4 + 24 + 8, value);  // y of lower point 4
    WriteFile(path, file.data);
    const int refits = upper->GetUpdateCount();
    EXPECT_FALSE(mouth->LoadDentalArchData()) << value;
    // The bad value belongs to the lower jaw, but the upper arch is refitted too: the file is
    // refused as a whole, not jaw by jaw.
    EXPECT_EQ(upper->GetUpdateCount(), refits + 1);  // fitted to the teeth, as without a file
    ASSERT_EQ(FirstDifference(ModelSignature(mouth), before), "") << value;
  }
}

}  // namespace
