/*
 * Checks that a temporary folder disappears when the process that made it ends. A process cannot
 * look at its own folders after its exit, so the test starts its own program again as a child,
 * which makes a folder and writes the name to a file. The parent waits for the child, reads the
 * name and looks for the folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TestOutput.h"

namespace {

constexpr char kNameFileVariable[] = "MOLVRA_TEMP_FOLDER_NAME_FILE";

}  // namespace

// Run by the test below in a process of its own: makes a folder with a file
// in it, names it, and ends without removing it.
TEST(TempFolderTest, DISABLED_MakesAFolderAndLeavesIt) {
  const char* file = std::getenv(kNameFileVariable);
  // Without the variable the test skips, so a plain run with disabled tests included leaves no
  // folder name anywhere.
  if (!file) GTEST_SKIP() << "run by FoldersGoWithTheProcessThatMadeThem";
  const std::string dir = molvra::test::MakeTempDir("temp-folder-test");
  std::ofstream(dir + "/inside.txt") << "kept until the process ends";
  std::ofstream(file) << dir;
}

TEST(TempFolderTest, FoldersGoWithTheProcessThatMadeThem) {
#if !defined(__linux__)
  GTEST_SKIP() << "the test finds its own program through /proc";
#endif
  const std::string nameFile = molvra::test::MakeTempDir("temp-folder-name") + "/name.txt";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = std::string(kNameFileVariable) + "='" + nameFile + "' '" + self +
                              "' --gtest_also_run_disabled_tests"
                              " --gtest_filter=TempFolderTest.DISABLED_MakesAFolderAndLeavesIt >/dev/null 2>&1";
  // A child that skips its test also exits with 0, so this check alone is not enough; the empty
  // name below catches that case.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::string made;
  std::ifstream(nameFile) >> made;
  ASSERT_FALSE(made.empty()) << "the child named no folder";
  EXPECT_FALSE(std::filesystem::exists(made)) << made << " outlived the process that made it";
}
