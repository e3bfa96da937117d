/*
 * Checks the helpers that give other tests a set of standard teeth. The first test writes a set
 * with two deliberate defects and reads the meshes and the feature text back from disk. The second
 * shows that a test can point the library at its own folder for a while, and that the lookup path
 * returns to the shipped set once the folder object is gone.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <vtkSTLReader.h>
#include <vtkSmartPointer.h>

#include "core/StandardTeethFeatures.h"
#include "platform/PlatformPaths.h"
#include "tests/support/StandardToothFolder.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;

// The generated standard-tooth folder that the case-model tests read.
TEST(StandardTeethFixtureTest, WritesThirtyTwoSmallCrownsAndTheFeatureFile) {
  const std::string dir = molvra::test::MakeTempDir("standard-teeth");
  molvra::test::StandardTeethOptions options;
  options.duplicateFaTooth = 5;
  options.malformedTooth = 7;
  molvra::test::WriteStandardTeeth(dir, options);

  // The samples are the outer tooth numbers of each jaw, 1 to 16 and 17 to 32, so a loop that
  // stops one short is noticed.
  for (int id : {1, 16, 17, 32}) {
    auto reader = vtkSmartPointer<vtkSTLReader>::New();
    reader->SetFileName((fs::path(dir) / "StandardTooth" / (std::to_string(id) + ".stl")).string().c_str());
    reader->Update();
    const vtkIdType cells = reader->GetOutput()->GetNumberOfCells();
    EXPECT_GT(cells, 100) << id;
    EXPECT_LT(cells, 1000) << id;
  }
  std::ifstream in(fs::path(dir) / "StandardTooth" / "features.json");
  std::stringstream text;
  text << in.rdbuf();
  const std::string json = text.str();
  EXPECT_NE(json.find("\"32\": [{\"FA\": \""), std::string::npos);
  EXPECT_NE(json.find("\"7\": [{\"FA\": \"1,2\""), std::string::npos);
  const std::size_t five = json.find("\"5\": [");
  ASSERT_NE(five, std::string::npos);
  // Cuts the text down to the line of tooth 5, since FA also occurs for other teeth and a search
  // of the whole text would find those.
  const std::string entry = json.substr(five, json.find('\n', five) - five);
  // The first and last match differ only if the name occurs at least twice, which is what
  // duplicateFaTooth asks for.
  EXPECT_NE(entry.find("\"FA\""), entry.rfind("\"FA\""));
  fs::remove_all(dir);
}

// A test's own standard teeth are read from a folder of its own: the shipped
// set beside the test programs, which other test programs read meanwhile,
// stays where it is.
TEST(StandardTeethFixtureTest, ATestsOwnFolderLeavesTheShippedSetInPlace) {
  const std::string shipped = molvra::platform::GetExePath() + "StandardTooth/features.json";
  ASSERT_TRUE(fs::is_regular_file(shipped));
  {
    // The inner block sets the lifetime: folder is destroyed at its closing brace, before the path
    // is checked again.
    molvra::test::StandardToothFolder folder;
    molvra::test::WriteStandardTeeth(folder.Exe());
    EXPECT_EQ(StandardTeethFeaturesPath(), folder.Folder() + "/features.json");
    EXPECT_TRUE(fs::is_regular_file(shipped));
    EXPECT_FALSE(ReadStandardTeethFeatures(StandardTeethFeaturesPath(), kUpperArch).empty());
  }
  EXPECT_EQ(StandardTeethFeaturesPath(), shipped);
  EXPECT_TRUE(fs::is_regular_file(shipped));
}
