// Truncated and random-byte variants of every case file kind: no crash, the
// model unchanged, false where the reader reports a result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"
#include "CaseSignature.h"

namespace fs = std::filesystem;

namespace {

struct FileKind {
  const char* name;
  const char* file;  // relative to the case folder
  // Loads the file into the mouth; the result where the reader has one.
  std::function<bool(MouthObject*)> load;
  bool reportsFailure;  // the reader returns false for a damaged file
};

const FileKind kKinds[] = {
    {"types", "UserDataInfo/TeethTypeData.dat", [](MouthObject* m) { return m->LoadTeethTypeData(); }, false},
    {"features", "UserDataInfo/AngleCalBowData.dat", [](MouthObject* m) { return m->LoadAngleCalBowData(); }, true},
    {"boundaries", "UserDataInfo/CmvCreateTeethBase.dat", [](MouthObject* m) { return m->LoadCmvCreateTeethBase(); },
     true},
    {"positions", "UserDataInfo/EnvironmentStateBeforeClose.dat",
     [](MouthObject* m) {
       bool upper = false, lower = false;
       return m->LoadEnvironmentStateBeforeClose(upper, lower);
     },
     true},
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Cut points: every byte of the first 64, then a spread over the rest.
std::vector<size_t> CutPoints(size_t size) {
  std::vector<size_t> cuts;
  for (size_t i = 0; i < std::min<size_t>(size, 64); ++i) cuts.push_back(i);
  for (size_t i = 64; i + 1 < size; i += std::max<size_t>(1, size / 97)) cuts.push_back(i);
  if (size > 0) cuts.push_back(size - 1);
  return cuts;
}

std::vector<std::string> Variants(const std::string& good) {
  std::vector<std::string> variants;
  for (size_t cut : CutPoints(good.size())) variants.push_back(good.substr(0, cut));
  std::mt19937 random(1234);
  for (int i = 0; i < 24; ++i) {
    std::string bytes(good.size(), '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    variants.push_back(bytes);
  }
  // Large counts in the first fields.
  for (int i = 0; i < 6; ++i) {
    std::string bytes = good;
    for (size_t b = 0; b < 4 && b + 4 * i < bytes.size(); ++b) bytes[b + 4 * i] = '\x7f';
    variants.push_back(bytes);
  }
  return variants;
}

class CaseFileDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = molvra::test::MakeTempDir("case-damage");
    molvra::test::SyntheticCaseOptions options;
    options.teeth = {3, 4, 5, 8, 9, 19, 24, 25};
    molvra::test::BuildSyntheticCase(data, dir, "c1", options);
    MouthObject* mouth = data.GetMouthObject();
    ASSERT_TRUE(mouth->SaveRtdFile());
    ASSERT_TRUE(mouth->SaveTeethTypeData());
    ASSERT_TRUE(mouth->SaveAngleCalBowData());
    ASSERT_TRUE(mouth->SaveCmvCreateTeethBase());
    ASSERT_TRUE(mouth->SaveEnvironmentStateBeforeClose());
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string dir;
  MolvraData data;
};

TEST_F(CaseFileDamageTest, StateFilesLeaveTheModelUnchanged) {
  MouthObject* mouth = data.GetMouthObject();
  const std::string before = CaseSignature(mouth);
  for (const FileKind& kind : kKinds) {
    const std::string path = dir + "/" + kind.file;
    const std::string good = ReadAll(path);
    ASSERT_FALSE(good.empty()) << kind.name;
    int variant = 0;
    for (const std::string& bytes : Variants(good)) {
      WriteFile(path, bytes);
      const bool result = kind.load(mouth);
      ++variant;
      // A full-length variant may be a valid file with other values: it only
      // must not crash. A cut one changes nothing.
      if (bytes.size() >= good.size()) {
        WriteFile(path, good);
        kind.load(mouth);
        continue;
      }
      if (kind.reportsFailure) EXPECT_FALSE(result) << kind.name << " cut at " << bytes.size();
      ASSERT_EQ(FirstDifference(CaseSignature(mouth), before), "") << kind.name << " cut at " << bytes.size();
    }
    WriteFile(path, good);
  }
}

TEST_F(CaseFileDamageTest, DamagedCaseFileLoadsNothing) {
  const std::string path = dir + "/c1.rtd";
  const std::string good = ReadAll(path);
  for (const std::string& bytes : Variants(good)) {
    WriteFile(path, bytes);
    MolvraData fresh;
    fresh.SetWorkPath(dir + "/");
    fresh.SetCaseId("c1");
    const bool loaded = fresh.LoadData();
    if (!loaded) {
      EXPECT_EQ(fresh.GetLoadStatus(), CaseLoadStatus::CaseFileBroken) << bytes.size();
      EXPECT_EQ(fresh.GetExistArch(), kNoArch);
      EXPECT_EQ(fresh.GetMouthObject()->GetArchObject(kUpperArch)->GetToothCount(), 0);
    }
    if (bytes.size() < good.size()) EXPECT_FALSE(loaded) << "cut at " << bytes.size();
    EXPECT_EQ(ReadAll(path), bytes);  // never rewritten by a load
  }
}

}  // namespace
