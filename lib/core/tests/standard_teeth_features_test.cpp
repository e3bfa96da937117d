/*
 * Feeds small JSON texts and files to the reader of standard tooth feature points and checks which
 * points come out. One parameterised test runs the rows of a table, each row giving a text, a jaw,
 * a tooth and the result to expect. Separate tests cover what a row cannot state: the number of
 * entries in the map, nesting depth and reading from disk. Input the reader cannot use shows up as
 * a missing entry or a zero vector, so the tests look at the returned map and expect no exception.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/StandardTeethFeatures.h"
#include "tests/support/TestOutput.h"

namespace {

struct FeatureCase {
  const char* what;
  // The outer keys are tooth numbers, and each holds an array of objects that map a point name to
  // a comma-separated coordinate text.
  const char* json;
  ArchType arch;
  ToothID id;
  const char* name;
  // True also for malformed coordinates: "1,2" still stores FA, with the zero vector as its value.
  // False means that the tooth or the name is absent from the map.
  bool present;
  // Compared only when present is true, so rows that expect no point leave it at zero.
  CVector3d expected;
};

// Handwritten files for the reading rules of the feature file.
const FeatureCase kCases[] = {
    {"two parts give the zero vector", R"({"3": [{"FA": "1,2"}]})", kUpperArch, 3, "FA", true, CVector3d()},
    {"blanks after commas are read", R"({"3": [{"Root": "1, 2, 3"}]})", kUpperArch, 3, "Root", true,
     CVector3d(1, 2, 3)},
    {"trailing text is ignored", R"({"4": [{"Mesial": "1.5mm,-2.25,10x"}]})", kUpperArch, 4, "Mesial", true,
     CVector3d(1.5, -2.25, 10)},
    {"four parts give the zero vector", R"({"4": [{"Distal": "1,2,3,4"}]})", kUpperArch, 4, "Distal", true,
     CVector3d()},
    {"the lower reader ignores member 5", R"({"5": [{"FA": "1,2,3"}]})", kLowerArch, 5, "FA", false, CVector3d()},
    {"the lower reader takes member 17", R"({"17": [{"FAUp": "4,5,6"}]})", kLowerArch, 17, "FAUp", true,
     CVector3d(4, 5, 6)},
    {"the upper reader ignores member 17", R"({"17": [{"FAUp": "4,5,6"}]})", kUpperArch, 17, "FAUp", false,
     CVector3d()},
    {"a later duplicate FA wins", R"({"8": [{"FA": "1,1,1"}, {"FA": "2,2,2"}]})", kUpperArch, 8, "FA", true,
     CVector3d(2, 2, 2)},
    {"a later malformed FA wins too", R"({"8": [{"FA": "1,1,1"}, {"FA": "2,2"}]})", kUpperArch, 8, "FA", true,
     CVector3d()},
    {"a member that is not an array", R"({"9": {"FA": "1,2,3"}})", kUpperArch, 9, "FA", false, CVector3d()},
    {"a value that is not a string", R"({"9": [{"FA": [1, 2, 3]}]})", kUpperArch, 9, "FA", false, CVector3d()},
    {"an unknown name is ignored", R"({"9": [{"Tip": "1,2,3"}]})", kUpperArch, 9, "Tip", false, CVector3d()},
    {"a leading zero is another name", R"({"09": [{"FA": "1,2,3"}]})", kUpperArch, 9, "FA", false, CVector3d()},
    {"text that does not parse", R"({"9": [{"FA": "1,2,3"})", kUpperArch, 9, "FA", false, CVector3d()},
    {"a root that is not an object", R"([{"FA": "1,2,3"}])", kUpperArch, 1, "FA", false, CVector3d()},
};

class StandardTeethFeaturesTable : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(StandardTeethFeaturesTable, ReadsTheNamedPoint) {
  const FeatureCase& c = GetParam();
  const StandardTeethFeatures features = ParseStandardTeethFeatures(c.json, c.arch);
  const auto tooth = features.find(c.id);
  // The tooth is looked up with find and not operator[], which does not exist for a const map and
  // would otherwise add the entry being tested for.
  const bool present = tooth != features.end() && tooth->second.count(c.name) == 1;
  ASSERT_EQ(present, c.present) << c.what;
  if (present) {
    const CVector3d point = tooth->second.at(c.name);
    // A length of exactly 0.0 can be asked for because the table uses values that a double holds
    // without rounding, such as 1.5 and -2.25.
    EXPECT_EQ((point - c.expected).Length(), 0.0) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, StandardTeethFeaturesTable, ::testing::ValuesIn(kCases));

TEST(StandardTeethFeaturesTest, AnArrayMemberWithoutNamesStillGetsAnEmptyEntry) {
  // Tooth 2 has no elements and tooth 3 has only elements that are not objects. Both still count
  // as present, so a caller must not take an entry as proof that it holds a point.
  const StandardTeethFeatures features = ParseStandardTeethFeatures(R"({"2": [], "3": [1, "x"]})", kUpperArch);
  ASSERT_EQ(features.size(), 2u);
  EXPECT_TRUE(features.at(2).empty());
  EXPECT_TRUE(features.at(3).empty());
}

// Nesting deeper than the parser takes made it throw out of the reader.
TEST(StandardTeethFeaturesTest, DeepNestingGivesNoEntries) {
  for (int depth : {80, 5000}) {
    // Tooth 2 is well formed on purpose: the empty result shows that the whole text is dropped,
    // not just the tooth with the deep value.
    const std::string json = "{\"1\": [{\"FA\": " + std::string(depth, '[') + "\"1,2,3\"" + std::string(depth, ']') +
                             "}], \"2\": [{\"FA\": \"1,2,3\"}]}";
    EXPECT_TRUE(ParseStandardTeethFeatures(json, kUpperArch).empty()) << depth;
  }
}

TEST(StandardTeethFeaturesTest, AMissingFileGivesNoEntries) {
  const std::string dir = molvra::test::MakeTempDir("standard-features");
  EXPECT_TRUE(ReadStandardTeethFeatures(dir + "/none.json", kUpperArch).empty());
  const std::string path = dir + "/features.json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the reads below.
  std::ofstream(path) << "{\"1\": [{\"FA\": \"1,2,3\"}],\n\"20\": [{\"Distal\": \"-1,0,2\"}]}\n";
  EXPECT_EQ(ReadStandardTeethFeatures(path, kUpperArch).at(1).at("FA")[2], 3.0);
  EXPECT_EQ(ReadStandardTeethFeatures(path, kLowerArch).at(20).at("Distal")[0], -1.0);
  std::filesystem::remove_all(dir);
}

}  // namespace
