/*
 * Checks the rules that limit which folders of a case may be deleted, on a real directory tree
 * built afresh for each fixture test. The tree holds one case folder and a sibling folder that a
 * link inside the case points to; a file in that sibling shows whether a deletion reached beyond
 * the case. The remaining tests cover valid case names, detection of a case's design file and the
 * slash form of program data names.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/CaseFolderGuard.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;

namespace {

class CaseFolderGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp = molvra::test::MakeTempDir("guard");
    root = temp + "/work.dir";  // a work root whose name is no case id
    caseFolder = root + "/C-1001_a";
    fs::create_directories(caseFolder + "/record/deep");
    std::ofstream(caseFolder + "/record/deep/a.txt") << "a";
    fs::create_directories(root + "/outside");
    std::ofstream(root + "/outside/keep.txt") << "keep";
    // Following this link while deleting "record" would take keep.txt with it.
    fs::create_symlink(root + "/outside", caseFolder + "/record/link");
  }
  void TearDown() override { fs::remove_all(temp); }

  std::string temp, root, caseFolder;
};

TEST(CaseIdNameTest, ProgramRule) {
  const struct {
    const char* id;
    bool valid;
  } cases[] = {{"1001", true},  {"C-1001_a", true}, {"", false},   {"..", false},     {"a/b", false},
               {"a\\b", false}, {"a b", false},     {"é1", false}, {".hidden", false}};
  for (const auto& c : cases) EXPECT_EQ(IsValidCaseIdName(c.id), c.valid) << c.id;
}

TEST_F(CaseFolderGuardTest, RefusesWhatIsNoFolderOfTheCase) {
  const struct {
    std::string workPath;
    std::string name;
  } refused[] = {
      {"", "record"},
      {"C-1001_a/", "record"},  // relative
      {root + "/", "outside"},  // last folder no case id
      {caseFolder + "/", "../outside"},
      {caseFolder + "/", "record/deep"},
      {caseFolder + "/", ""},
      {root + "/missing_case/", "record"},
  };
  // Several rows name folders that do exist, such as "../outside" and "record/deep", so their
  // refusal comes from the path rule and not from absence.
  for (const auto& r : refused) EXPECT_FALSE(DeleteCaseSubfolder(r.workPath, r.name)) << r.workPath << " " << r.name;
  EXPECT_TRUE(fs::exists(caseFolder + "/record/deep/a.txt"));
  EXPECT_TRUE(fs::exists(root + "/outside/keep.txt"));
}

TEST_F(CaseFolderGuardTest, DeletesTheFolderButNotWhatItsLinksPointAt) {
  EXPECT_TRUE(DeleteCaseSubfolder(caseFolder + "/", "record"));
  // symlink_status looks at the entry itself; plain exists would follow a link to its target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(caseFolder + "/record")));
  EXPECT_TRUE(fs::exists(root + "/outside/keep.txt"));
  // A missing subfolder counts as success, with or without the trailing slash, while a missing
  // case folder is refused above.
  EXPECT_TRUE(DeleteCaseSubfolder(caseFolder, "record"));  // already gone
}

TEST_F(CaseFolderGuardTest, AFolderThatIsALinkLosesOnlyTheLink) {
  fs::create_symlink(root + "/outside", caseFolder + "/UserDataInfo");
  EXPECT_TRUE(DeleteCaseSubfolder(caseFolder + "/", "UserDataInfo"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(caseFolder + "/UserDataInfo")));
  EXPECT_TRUE(fs::exists(root + "/outside/keep.txt"));
}

TEST_F(CaseFolderGuardTest, DesignDataIsTheCaseFile) {
  EXPECT_FALSE(CaseHoldsDesignData(caseFolder + "/", "C-1001_a"));
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // next check; one byte is enough to count.
  std::ofstream(caseFolder + "/C-1001_a.rtd") << "x";
  EXPECT_TRUE(CaseHoldsDesignData(caseFolder + "/", "C-1001_a"));
  EXPECT_TRUE(CaseHoldsDesignData(caseFolder + "/", ""));  // the folder names the case
  EXPECT_FALSE(CaseHoldsDesignData("", "C-1001_a"));
}

TEST(ProgramDataNameTest, BackslashesBecomeSlashes) {
  EXPECT_EQ(ProgramDataName("images\\toothid\\"), "images/toothid/");
  EXPECT_EQ(ProgramDataName("StandardTooth\\features.json"), "StandardTooth/features.json");
  EXPECT_EQ(ProgramDataName("featureButton/a.stl"), "featureButton/a.stl");
  const std::string path = ProgramDataPath("StandardTooth\\features.json");
  // 27 is the length of the expected ending: 13 + 1 + 13 characters.
  EXPECT_EQ(path.substr(path.size() - 27), "StandardTooth/features.json");
}

}  // namespace
