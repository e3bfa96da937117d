/*
 * Checks the seed records of a jaw and the two files that keep them: a binary file with seeds and
 * optional cutting lines, and a text record of the lines alone. The first tests use a bare
 * SeedObject; the file tests fill the block with known seeds and line spheres, write, compare the
 * bytes with ones built by hand, then read back and compare the state. Spheres sit at positions
 * computed from their line and index, so a misplaced value shows up. Damaged input is held against
 * a snapshot of the state, which a refused read must leave unchanged.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <vtkProperty.h>

#include "korvel/CCommonMethod.h"
#include "prepare/CuttingLineInfo.h"
#include "prepare/SeedFileFormat.h"
#include "seedtest_fixture.h"
#include "tests/support/LocalCodePage.h"

using namespace seedtest;

namespace {

void PutInt(std::string& out, std::int32_t v) {
  char b[4];
  std::memcpy(b, &v, 4);  // the test machines are little-endian, as the file
  out.append(b, 4);
}
// Copies the eight bytes as they lie in memory, so the value is compared bit for bit and no
// rounding of text comes in.
void PutDouble(std::string& out, double v) {
  char b[8];
  std::memcpy(b, &v, 8);
  out.append(b, 8);
}

// Seeds of the lower jaw: id and point.
struct Seed {
  int id;
  CVector3d point;
};
const Seed kSeeds[] = {{17, {1.25, -2.5, 3.0}}, {18, {4.0, 0.125, -7.75}}, {20, {1e-3, 12.0, 0.3}}};

}  // namespace

TEST(SeedObjectTest, OutOfRangeReadsAndSetters) {
  SeedObject seeds;
  SeedInfo one;
  one.toothId = 5;
  one.toothType = 0;
  seeds.AddSeed(one);
  // One index below the range, one equal to the count and one well beyond it. Reads must return a
  // default record (id 0, type -1) and writes must have no effect.
  for (int i : {-1, 1, 7}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seeds.GetSeed(i).toothId, 0);
    EXPECT_EQ(seeds.GetSeed(i).toothType, -1);
    EXPECT_EQ(seeds.GetReferencePoint(i).toothId, 0);
    EXPECT_FALSE(seeds.SetToothId(i, 3));
    seeds.SetToothType(i, 4);
    seeds.RemoveSeed(i);
  }
  EXPECT_EQ(seeds.GetSeedCount(), 1);
  seeds.SetLinesOutdated(true);
  seeds.SetIdsProvisional(false);
  // Setting the id a seed already has returns false and leaves both flags as they were just set; a
  // different id returns true.
  EXPECT_FALSE(seeds.SetToothId(0, 5));
  EXPECT_TRUE(seeds.GetLinesOutdated());
  EXPECT_FALSE(seeds.GetIdsProvisional());
  EXPECT_TRUE(seeds.SetToothId(0, 6));
  EXPECT_EQ(seeds.GetSeed(0).toothId, 6);
}

TEST(SeedObjectTest, SortMovesWholeRecordsAndLogsTheIds) {
  struct Row {
    std::vector<int> ids;
    std::vector<int> sorted;
    std::string log;
  };
  const Row rows[] = {
      {{3, 1, 2}, {1, 2, 3}, "tooth Id: 3,1,2,"},
      {{3, 4, 6}, {3, 4, 6}, "tooth Id: 3,4,6,"},
      {{5, 2, 5, 1}, {1, 2, 5, 5}, "tooth Id: 5,2,5,1,"},
  };
  for (const Row& row : rows) {
    SeedObject seeds;
    std::vector<vtkSmartPointer<vtkActor>> actors;
    for (std::size_t k = 0; k < row.ids.size(); ++k) {
      SeedInfo seed;
      seed.toothId = row.ids[k];
      // Stores the id and the original index in the point, so after sorting each record still
      // tells where it came from.
      seed.seedPoint = CVector3d(row.ids[k], 10.0 * k, 0);
      seed.sphereActor = vtkSmartPointer<vtkActor>::New();
      seed.crown = vtkSmartPointer<vtkPolyData>::New();
      seed.axis1 = CVector3d(static_cast<double>(k), 0, 0);
      actors.push_back(seed.sphereActor);
      seeds.AddSeed(seed);
    }
    CoutCapture capture;
    const std::vector<int> order = seeds.SortSeeds();
    EXPECT_NE(capture.Text().find("[NOTICE][SeedObject::SortSeeds-"), std::string::npos) << capture.Text();
    EXPECT_NE(capture.Text().find("]: " + row.log + "\n"), std::string::npos) << capture.Text();
    for (std::size_t k = 0; k < row.ids.size(); ++k) {
      const SeedInfo& seed = seeds.GetSeed(static_cast<int>(k));
      EXPECT_EQ(seed.toothId, row.sorted[k]);
      // order[k] is the old index of the record now at k. For 5, 2, 5, 1 the first entry is 3, so
      // the point must be (1, 30, 0). Equal ids may come in either order, as long as order agrees
      // with the records.
      const int from = order[k];
      EXPECT_EQ(seed.seedPoint, CVector3d(row.ids[from], 10.0 * from, 0));
      EXPECT_EQ(seed.sphereActor, actors[from]);
      EXPECT_EQ(seed.axis1[0], from);
    }
  }
}

TEST(SeedObjectTest, LineColoursRepeatEveryThree) {
  double c[4][3];
  for (int i = 0; i < 4; ++i) CuttingLineColour(i, c[i]);
  EXPECT_DOUBLE_EQ(c[0][0], 123 / 255.0);
  EXPECT_DOUBLE_EQ(c[1][1], 118 / 255.0);
  EXPECT_DOUBLE_EQ(c[2][2], 141 / 255.0);
  // Index 3 must repeat the colour of index 0 in all three channels, which shows the cycle
  // wrapping.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(c[3][k], c[0][k]);
}

class SeedFileTest : public SeedBlockTest {
 protected:
  void AddSeeds(ArchType arch = kLowerArch) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the test would go
    // on with fewer seeds.
    for (const Seed& s : kSeeds) ASSERT_TRUE(block->AddToothSeedPoint(arch, s.id, s.point[0], s.point[1], s.point[2]));
  }
  // Gives every record a line of `spheres` control spheres, as the cutting
  // lines would.
  void FillLines(ArchType arch, int spheres) {
    std::vector<CuttingLineInfo>& lines = block->GetCuttingLines(arch);
    for (std::size_t i = 0; i < lines.size(); ++i)
      for (int k = 0; k < spheres; ++k)
        lines[i].controlSpheres.push_back(CCommonMethod::CreateSphere(i + 0.5, k * 0.25, -k * 1.5, 0.3, 1, 1, 1, 1));
    // Needed before saving: while the lines are marked outdated, the seed file is written without
    // them.
    Seeds(arch)->SetLinesOutdated(false);
  }
  std::string Path() { return folder + "UserDataInfo/DownArch.rttsd"; }

  // The whole state a failed read must leave as it was.
  struct Snapshot {
    // Holds counts and flags, not coordinates or ids, so a test that must notice a replaced seed
    // has to check the seed's id as well.
    int seeds, lines, actors, references;
    bool ready, provisional;
    bool operator==(const Snapshot& o) const {
      return seeds == o.seeds && lines == o.lines && actors == o.actors && references == o.references &&
             ready == o.ready && provisional == o.provisional;
    }
  };
  Snapshot Take() {
    return {Seeds(kLowerArch)->GetSeedCount(),
            static_cast<int>(block->GetCuttingLines(kLowerArch).size()),
            ActorCount(),
            Seeds(kLowerArch)->GetReferencePointCount(),
            block->GetLinesReady(kLowerArch),
            Seeds(kLowerArch)->GetIdsProvisional()};
  }
};

TEST_F(SeedFileTest, OutdatedLinesGiveTheSeedsAloneFieldByField) {
  OpenPicking(kLowerArch);
  AddSeeds();
  Seeds(kLowerArch)->SetLinesOutdated(true);
  block->RecordSeedAndCuttingline(kLowerArch);
  std::string golden;
  // The header is three integers: version 1, the number of seeds, and whether lines follow. Each
  // seed then takes 4 + 3 * 8 = 28 bytes, so three seeds make 12 + 84 = 96.
  PutInt(golden, 1);
  PutInt(golden, 3);
  PutInt(golden, 0);
  for (const Seed& s : kSeeds) {
    PutInt(golden, s.id);
    for (int c = 0; c < 3; ++c) PutDouble(golden, s.point[c]);
  }
  const std::string bytes = FileBytes(Path());
  EXPECT_EQ(bytes.size(), 12u + 28u * 3);
  EXPECT_EQ(bytes, golden);
  // No temporary is left beside it.
  int entries = 0;
  for (auto& e : fs::directory_iterator(folder + "UserDataInfo")) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);
}

TEST_F(SeedFileTest, LinesOfThirtySpheresRoundTrip) {
  OpenPicking(kLowerArch);
  AddSeeds();
  FillLines(kLowerArch, 30);
  block->RecordSeedAndCuttingline(kLowerArch);
  const std::string bytes = FileBytes(Path());
  // After the seeds each line has 8 bytes for its id and sphere count and 24 for each sphere.
  // Thirty spheres take 720, so the file has 96 + 3 * 728 = 2280 bytes.
  ASSERT_EQ(bytes.size(), 12u + 28u * 3 + 3u * (8 + 720));
  // The first line block, field by field.
  std::string line;
  PutInt(line, 17);
  PutInt(line, 30);
  for (int k = 0; k < 30; ++k) {
    PutDouble(line, 0.5);
    PutDouble(line, k * 0.25);
    PutDouble(line, -k * 1.5);
  }
  // The first line block starts at byte 96, right behind the header and the three seeds.
  EXPECT_EQ(bytes.substr(12 + 28 * 3, line.size()), line);

  // Emptied before reading, so whatever is found afterwards can only have come from the file.
  block->ClearAllSeeds(kLowerArch);
  ASSERT_EQ(Seeds(kLowerArch)->GetSeedCount(), 0);
  // Read while the block works on the other jaw: the lines still come hidden.
  block->SetSplitUpper();
  ASSERT_TRUE(block->LoadSeedAndCuttingLineFromFile(kLowerArch));
  ASSERT_EQ(Seeds(kLowerArch)->GetSeedCount(), 3);
  EXPECT_FALSE(Seeds(kLowerArch)->GetIdsProvisional());
  EXPECT_TRUE(block->GetLinesReady(kLowerArch));
  const std::vector<CuttingLineInfo>& lines = block->GetCuttingLines(kLowerArch);
  ASSERT_EQ(lines.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const SeedInfo& seed = Seeds(kLowerArch)->GetSeed(i);
    EXPECT_EQ(seed.toothId, kSeeds[i].id);
    EXPECT_LT((seed.seedPoint - kSeeds[i].point).Length(), 1e-12);
    ASSERT_TRUE(seed.sphereActor);
    ASSERT_EQ(lines[i].controlSpheres.size(), 30u);
    for (int k = 0; k < 30; ++k)
      EXPECT_EQ(CVector3d(lines[i].controlSpheres[k]->GetPosition()), CVector3d(i + 0.5, k * 0.25, -k * 1.5));
    ASSERT_TRUE(lines[i].lineActor);
    double colour[3];
    CuttingLineColour(i, colour);
    EXPECT_EQ(CVector3d(lines[i].lineActor->GetProperty()->GetColor()), CVector3d(colour));
    // The upper jaw is the one being worked on, so the lower jaw's lines are built and ready but
    // must not appear.
    EXPECT_FALSE(lines[i].lineActor->GetVisibility());
    EXPECT_FALSE(lines[i].controlSpheres[0]->GetVisibility());
  }
}

TEST_F(SeedFileTest, EmptyJawLeavesItsFileAndNoSeedsWithLinesSetsReady) {
  OpenPicking(kLowerArch);
  // The short marker text shows whether the file was touched: saving a jaw without seeds must
  // neither overwrite nor remove what is there.
  WriteBytes(Path(), "old");
  block->RecordSeedAndCuttingline(kLowerArch);
  EXPECT_EQ(FileBytes(Path()), "old");
  WriteBytes(folder + "record/linePoints1.txt", "old");
  block->RecordCuttingline();
  EXPECT_EQ(FileBytes(folder + "record/linePoints1.txt"), "old");

  std::string empty;
  PutInt(empty, 1);
  PutInt(empty, 0);
  // Zero seeds with the lines flag set is a valid file. It reads successfully and makes the lines
  // ready although there are none.
  PutInt(empty, 1);
  WriteBytes(Path(), empty);
  EXPECT_TRUE(block->LoadSeedAndCuttingLineFromFile(kLowerArch));
  EXPECT_TRUE(block->GetLinesReady(kLowerArch));
  EXPECT_EQ(Seeds(kLowerArch)->GetSeedCount(), 0);
}

TEST_F(SeedFileTest, DamagedFilesChangeNothing) {
  OpenPicking(kLowerArch);
  AddSeeds();
  FillLines(kLowerArch, 4);
  block->RecordSeedAndCuttingline(kLowerArch);
  const std::string good = FileBytes(Path());
  // Four spheres take 96 bytes, so the file has 96 + 3 * 104 = 408. The patch offsets below depend
  // on this layout.
  ASSERT_EQ(good.size(), 12u + 28u * 3 + 3u * (8 + 96));
  block->ClearAllSeeds(kLowerArch);
  // One seed already there: a read must leave it and its marker alone.
  ASSERT_TRUE(block->AddToothSeedPoint(kLowerArch, 30, 0, 0, 0));

  std::vector<std::pair<std::string, std::string>> damaged;
  // Cuts at 0 to 63 bytes end inside the header, inside the first seed (bytes 12 to 39) or inside
  // the second.
  for (std::size_t cut = 0; cut < 64; ++cut) damaged.emplace_back("cut at " + std::to_string(cut), good.substr(0, cut));
  damaged.emplace_back("last byte cut", good.substr(0, good.size() - 1));
  damaged.emplace_back("a byte more", good + "x");
  auto patched = [&](std::size_t at, std::int32_t value) {
    // Works on a copy, so each damaged file differs from the good one in a single integer.
    std::string b = good;
    std::memcpy(&b[at], &value, 4);
    return b;
  };
  damaged.emplace_back("n = 17", patched(4, 17));
  damaged.emplace_back("n = -1", patched(4, -1));
  damaged.emplace_back("n = 4 (more than the bytes)", patched(4, 4));
  damaged.emplace_back("has-lines 2", patched(8, 2));
  damaged.emplace_back("version 2", patched(0, 2));
  // Byte 96 begins the first line block with its id, so the sphere count lies at byte 100. A
  // million spheres would need far more bytes than the file has.
  damaged.emplace_back("m = 10^6", patched(12 + 28 * 3 + 4, 1000000));
  damaged.emplace_back("m = -3", patched(12 + 28 * 3 + 4, -3));
  {
    std::string b = good;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Byte 16 is the x of the first seed, behind the 12 header bytes and the 4 of its id. The
    // length stays right, so only a check of the value can refuse this file.
    std::memcpy(&b[12 + 4], &nan, 8);
    damaged.emplace_back("NaN point", b);
  }
  // A fixed start value gives the same sequence on every run, so a failure can be repeated.
  std::mt19937 random(24);
  for (int k = 0; k < 20; ++k) {
    std::string b(12 + random() % 400, '\0');
    for (char& c : b) c = static_cast<char>(random());
    damaged.emplace_back("random " + std::to_string(k), b);
  }
  {
    // Sixteen good seeds on top of the one present would make 17.
    std::string b;
    PutInt(b, 1);
    // This file is well formed by itself; it is refused only because its 16 seeds and the one
    // already present make 17.
    PutInt(b, 16);
    PutInt(b, 0);
    for (int i = 0; i < 16; ++i) {
      PutInt(b, 17 + i);
      for (int c = 0; c < 3; ++c) PutDouble(b, i);
    }
    damaged.emplace_back("seventeen seeds in the jaw", b);
  }

  // Taken once for the whole loop, so small changes left by several refused files would add up and
  // show.
  const Snapshot before = Take();
  for (const auto& [name, bytes] : damaged) {
    SCOPED_TRACE(name);
    WriteBytes(Path(), bytes);
    EXPECT_FALSE(block->LoadSeedAndCuttingLineFromFile(kLowerArch));
    EXPECT_TRUE(Take() == before);
    // The snapshot compares counts, so a read that swapped the seed for another would pass it; the
    // id 30 rules that out.
    EXPECT_EQ(Seeds(kLowerArch)->GetSeed(0).toothId, 30);
  }
  // A jaw whose picking is finished refuses even a good file.
  WriteBytes(Path(), good);
  SeedInfo reference;
  reference.toothId = -1;
  Seeds(kLowerArch)->AddReferencePoint(reference);
  // A new snapshot is needed, since the added reference point has changed the state on purpose.
  const Snapshot finished = Take();
  EXPECT_FALSE(block->LoadSeedAndCuttingLineFromFile(kLowerArch));
  EXPECT_TRUE(Take() == finished);
  fs::remove(Path());
  EXPECT_FALSE(block->LoadSeedAndCuttingLineFromFile(kLowerArch));
}

TEST_F(SeedFileTest, LineRecordRoundTripsToFloatPrecision) {
  OpenPicking(kLowerArch);
  AddSeeds();
  FillLines(kLowerArch, 5);
  block->RecordCuttingline();
  const std::string text = FileBytes(folder + "record/linePoints1.txt");
  // The text begins with a line of id and sphere count, then one line for each sphere with six
  // decimals. These three lines are 5 + 27 + 28 = 60 characters long.
  EXPECT_EQ(text.substr(0, 60), "17,5\n0.500000,0.000000,0.000000\n0.500000,0.250000,-1.500000\n");

  // Moves every sphere away first, so the check below passes only if the load really puts the
  // positions back. The seeds stay, because this record holds only lines.
  for (CuttingLineInfo& line : block->GetCuttingLines(kLowerArch))
    for (auto& sphere : line.controlSpheres) sphere->SetPosition(99, 99, 99);
  ASSERT_TRUE(block->LoadCuttingLineFromFile(kLowerArch));
  EXPECT_TRUE(block->GetLinesReady(kLowerArch));
  const std::vector<CuttingLineInfo>& lines = block->GetCuttingLines(kLowerArch);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(lines[i].controlSpheres.size(), 5u);
    for (int k = 0; k < 5; ++k)
      EXPECT_LT(
          (CVector3d(lines[i].controlSpheres[k]->GetPosition()) - CVector3d(i + 0.5, k * 0.25, -k * 1.5)).Length(),
          1e-5);
  }
}

TEST_F(SeedFileTest, LineRecordWithMoreBlocksThanSeedsFillsTheSeedsOnly) {
  OpenPicking(kLowerArch);
  AddSeeds();
  std::string text;
  // Five blocks meet three seeds, and the extra ones must not create lines. Inside this loop the
  // name block means the counter and hides the fixture's pointer.
  for (int block = 0; block < 5; ++block) text += std::to_string(17 + block) + ",2\n1.5,2.5,3.5\n4,5,6\n";
  WriteBytes(folder + "record/linePoints1.txt", text);
  ASSERT_TRUE(block->LoadCuttingLineFromFile(kLowerArch));
  const std::vector<CuttingLineInfo>& lines = block->GetCuttingLines(kLowerArch);
  ASSERT_EQ(lines.size(), 3u);
  for (const CuttingLineInfo& line : lines) {
    ASSERT_EQ(line.controlSpheres.size(), 2u);
    EXPECT_EQ(CVector3d(line.controlSpheres[1]->GetPosition()), CVector3d(4, 5, 6));
  }
  // A damaged record changes no line.
  WriteBytes(folder + "record/linePoints1.txt", "17,2\n1,2,3\nnot a point\n");
  // The first point of the damaged record is readable and the second is not. The old position must
  // survive, so the text has to be parsed completely before any line is changed.
  EXPECT_FALSE(block->LoadCuttingLineFromFile(kLowerArch));
  EXPECT_EQ(CVector3d(lines[0].controlSpheres[0]->GetPosition()), CVector3d(1.5, 2.5, 3.5));
}

// A work folder named in Chinese, handed to the library in the local code
// page (GBK) as the program does on a Chinese system: the seed file, the
// line record and the record folder land in that folder, and nowhere else.
TEST_F(SeedFileTest, FilesOfAWorkFolderNamedInChinese) {
  molvra::test::GbkLocalCodePage gbk;
  ASSERT_TRUE(gbk.Active());
  const std::string chinese = root + "/\xE5\xB7\xA5\xE4\xBD\x9C\xE7\x9B\xAE\xE5\xBD\x95/case_0424/";  // 工作目录
  fs::create_directories(fs::u8path(chinese + "UserDataInfo"));
  // The path goes in as GBK bytes, while the file checks below use the UTF-8 form. The next line
  // makes sure the two differ, or the test would prove nothing.
  data.SetWorkPath(gbk.Local(chinese));
  ASSERT_NE(data.GetWorkPath(false), chinese);

  OpenPicking(kLowerArch);
  // Opening the picking step has already created the record folder, before anything is saved.
  EXPECT_TRUE(fs::is_directory(fs::u8path(chinese + "record")));
  AddSeeds();
  FillLines(kLowerArch, 30);
  block->RecordSeedAndCuttingline(kLowerArch);
  block->RecordCuttingline();
  EXPECT_EQ(FileBytes(chinese + "UserDataInfo/DownArch.rttsd").size(), 12u + 28u * 3 + 3u * (8 + 720));
  EXPECT_GT(FileBytes(chinese + "record/linePoints1.txt").size(), 0u);

  block->ClearAllSeeds(kLowerArch);
  ASSERT_TRUE(block->LoadSeedAndCuttingLineFromFile(kLowerArch));
  EXPECT_EQ(Seeds(kLowerArch)->GetSeedCount(), 3);
  EXPECT_TRUE(block->LoadCuttingLineFromFile(kLowerArch));

  fs::create_directories(fs::u8path(chinese + "record/old"));
  // Unlike the work path, this argument is given in UTF-8.
  EXPECT_TRUE(block->deleteDir(chinese + "record/old"));
  EXPECT_FALSE(fs::exists(fs::u8path(chinese + "record/old")));

  // Nothing beside the two case folders: no folder named in GBK bytes.
  std::vector<std::string> top;
  for (const auto& entry : fs::directory_iterator(root)) top.push_back(entry.path().filename().u8string());
  // A directory is listed in no particular order, so the names are sorted first. The ASCII name
  // comes before the one that starts with byte E5.
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"case_0424", "\xE5\xB7\xA5\xE4\xBD\x9C\xE7\x9B\xAE\xE5\xBD\x95"}));
}
