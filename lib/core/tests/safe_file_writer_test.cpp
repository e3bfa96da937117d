#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/SafeFileWriter.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SafeFileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = molvra::test::MakeTempDir("safe-writer"); }
  void TearDown() override { fs::remove_all(dir); }
  size_t EntryCount() { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); }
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
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(SafeFileWriterTest, AbandonedWriteKeepsOldFileAndLeavesNoTemp) {
  const fs::path target = dir / "state.dat";
  { std::ofstream(target) << "old"; }
  {
    SafeFileWriter writer(target.u8string());
    writer.Stream() << "partial";
  }
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(SafeFileWriterTest, FailedStreamIsNotCommitted) {
  const fs::path target = dir / "state.dat";
  { std::ofstream(target) << "old"; }
  SafeFileWriter writer(target.u8string());
  writer.Stream().setstate(std::ios::badbit);
  EXPECT_FALSE(writer.Commit());
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(SafeFileWriterTest, MissingFolderFailsCleanly) {
  SafeFileWriter writer((dir / "no-such-folder" / "x.dat").u8string());
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_FALSE(writer.Commit());
}

}  // namespace
