/*
 * Checks that a file is replaced whole or not at all: the writer fills a temporary in the target's
 * folder, and Commit renames it over the target. Each test works in its own folder and counts the
 * entries there, so a forgotten temporary shows up as one too many. The later tests deal with what
 * a killed process leaves behind, both when a case is opened and when the cleanup is called
 * directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "core/MolvraData.h"
#include "core/SafeFileWriter.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a missing target fails the comparison
// instead of throwing.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SafeFileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = molvra::test::MakeTempDir("safe-writer"); }
  void TearDown() override { fs::remove_all(dir); }
  // Counts the direct entries of the folder, hidden ones included, so temporaries are seen.
  size_t EntryCount() { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); }
  // The order of a directory walk is unspecified, so a caller that compares several names has to
  // sort them first.
  std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().u8string());
    return names;
  }
  // A save that dies half-way, as a crash or a killed program leaves it: the
  // process ends with the writer still open.
  void InterruptedSave(const fs::path& target) {
    // The statement runs in a child process, so the test itself goes on. _Exit skips destructors,
    // which would otherwise remove the temporary, and the flush before it makes sure that the
    // bytes are in the file.
    EXPECT_EXIT(
        {
          SafeFileWriter writer(target.u8string());
          writer.Stream() << "half a case file";
          writer.Stream().flush();
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
  fs::path dir;
};

TEST_F(SafeFileWriterTest, CommitReplacesTheFile) {
  const fs::path target = dir / "case.rtd";
  { std::ofstream(target) << "old"; }
  SafeFileWriter writer(target.u8string());
  ASSERT_TRUE(writer.IsOpen());
  writer.Stream() << "new content";
  EXPECT_EQ(ReadAll(target), "old");  // untouched until committed
  EXPECT_TRUE(writer.Commit());
  EXPECT_EQ(ReadAll(target), "new content");
  // The writer is still alive here, so the single entry shows that the commit itself used up the
  // temporary.
  EXPECT_EQ(EntryCount(), 1u);
}

// Inside a deferred-flush scope a commit still goes through the temporary
// and the rename; the scope is the thread's own and ends with its last guard.
TEST_F(SafeFileWriterTest, DeferredFlushStillReplacesTheFileAndStaysOnItsThread) {
  const fs::path target = dir / "plan_upper.rtp";
  { std::ofstream(target) << "old"; }
  EXPECT_FALSE(SafeFileWriter::DeferredFlush::Active());
  {
    SafeFileWriter::DeferredFlush outer;
    {
      SafeFileWriter::DeferredFlush inner;
      EXPECT_TRUE(SafeFileWriter::DeferredFlush::Active());
    }
    // Guards nest: the end of the inner one must not end the scope while the outer one lives.
    EXPECT_TRUE(SafeFileWriter::DeferredFlush::Active());
    // Starts as true so that the check can pass only if the thread really ran and wrote its
    // answer; join makes the value ready to read.
    bool elsewhere = true;
    std::thread([&elsewhere] { elsewhere = SafeFileWriter::DeferredFlush::Active(); }).join();
    EXPECT_FALSE(elsewhere);
    SafeFileWriter writer(target.u8string());
    writer.Stream() << "step";
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_TRUE(writer.Commit());
    EXPECT_EQ(ReadAll(target), "step");
    EXPECT_EQ(EntryCount(), 1u);
  }
  EXPECT_FALSE(SafeFileWriter::DeferredFlush::Active());
}

TEST_F(SafeFileWriterTest, AbandonedWriteKeepsOldFileAndLeavesNoTemp) {
  const fs::path target = dir / "state.dat";
  { std::ofstream(target) << "old"; }
  {
    SafeFileWriter writer(target.u8string());
    writer.Stream() << "partial";
  }
  // Destroying a writer without a commit discards its temporary and leaves the target alone.
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(SafeFileWriterTest, FailedStreamIsNotCommitted) {
  const fs::path target = dir / "state.dat";
  { std::ofstream(target) << "old"; }
  SafeFileWriter writer(target.u8string());
  // Sets the state that a failed write would leave on the stream. Commit has to notice it, return
  // false and clean up at once, as the writer still exists when the entries are counted.
  writer.Stream().setstate(std::ios::badbit);
  EXPECT_FALSE(writer.Commit());
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(SafeFileWriterTest, MissingFolderFailsCleanly) {
  SafeFileWriter writer((dir / "no-such-folder" / "x.dat").u8string());
  // The writer does not create missing folders. It reports failure through IsOpen, and a later
  // Commit returns false.
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_FALSE(writer.Commit());
}

TEST_F(SafeFileWriterTest, TemporaryHoldsNoExtensionOfTheTarget) {
  for (const char* name : {"c1.rtd", "c1.srtd", "s0.stl", "TeethTypeData.dat"}) {
    SafeFileWriter writer((dir / name).u8string());
    ASSERT_TRUE(writer.IsOpen());
    const std::vector<std::string> names = Names(dir);
    // Each writer is abandoned at the end of its pass, so exactly one temporary is present at a
    // time.
    ASSERT_EQ(names.size(), 1u) << name;
    const std::string& temporary = names[0];
    // With start position 0, rfind can match only at the beginning, so this tests for a prefix.
    EXPECT_EQ(temporary.rfind(SafeFileWriter::kTemporaryPrefix, 0), 0u) << temporary;
    for (const char* extension : {".rtd", ".srtd", ".stl", ".dat", ".tmp"})
      EXPECT_EQ(temporary.find(extension), std::string::npos) << temporary << " holds " << extension;
    EXPECT_EQ(temporary.find(name), std::string::npos) << temporary;
  }
  EXPECT_EQ(EntryCount(), 0u);
}

TEST_F(SafeFileWriterTest, TwoWritersOfOneTargetUseTwoTemporaries) {
  const fs::path target = dir / "state.dat";
  SafeFileWriter first(target.u8string());
  SafeFileWriter second(target.u8string());
  first.Stream() << "first";
  second.Stream() << "second";
  EXPECT_EQ(EntryCount(), 2u);
  EXPECT_TRUE(first.Commit());
  // The temporaries are independent, so the second commit succeeds as well and the last one wins.
  EXPECT_TRUE(second.Commit());
  EXPECT_EQ(ReadAll(target), "second");
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(SafeFileWriterTest, InterruptedFirstSaveLeavesANewCaseThatOpens) {
  fs::create_directories(dir / "UserDataInfo");
  InterruptedSave(dir / "c1.rtd");
  InterruptedSave(dir / "UserDataInfo" / "TeethTypeData.dat");
  ASSERT_EQ(Names(dir).size(), 2u);  // the temporary and the folder
  ASSERT_EQ(Names(dir / "UserDataInfo").size(), 1u);

  MolvraData data;
  data.SetWorkPath(dir.u8string() + "/");
  data.SetCaseId("c1");
  // Loading fails because there is no case file, but the half-written temporary must not be taken
  // for one. Loading also clears the leftovers from the work folder and from UserDataInfo.
  EXPECT_FALSE(data.LoadData());
  EXPECT_EQ(data.GetLoadStatus(), CaseLoadStatus::NewCase);  // not a broken case file
  EXPECT_EQ(Names(dir), std::vector<std::string>{"UserDataInfo"});
  EXPECT_TRUE(Names(dir / "UserDataInfo").empty());
}

TEST_F(SafeFileWriterTest, StaleTemporariesAreRemovedAndOtherFilesKept) {
  for (const char* name : {".molvra-save-0123456789abcdef", ".molvra-save-x", "c1.rtd", "c1.rtd.bak", ".hidden"})
    std::ofstream(dir / name) << "x";
  // A folder whose name carries the prefix is not a leftover of a save and must survive, so only
  // the two prefixed files count as removed.
  fs::create_directories(dir / ".molvra-save-folder");
  EXPECT_EQ(SafeFileWriter::RemoveStaleTemporaries(dir.u8string()), 2);
  std::vector<std::string> names = Names(dir);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", ".molvra-save-folder", "c1.rtd", "c1.rtd.bak"}));
  // A missing folder is not an error: nothing is removed and the count is 0.
  EXPECT_EQ(SafeFileWriter::RemoveStaleTemporaries((dir / "missing").u8string()), 0);
}

}  // namespace
