/*
 * Tests the rules that turn the space between two teeth into pontic positions. A table calls
 * PonticPositions directly, with a given distance and a lambda that answers whether a position is
 * capped. A synthetic case then runs FindPonticGaps on whole jaws, before and after a cap is
 * added.
 */
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "anatomy/ArchSproutHatObject.h"
#include "anatomy/PonticTeethObject.h"
#include "anatomy/SproutHatObject.h"
#include "core/MolvraData.h"
#include "tests/support/StandardToothFolder.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"

namespace {

struct GapCase {
  const char* what;
  ToothID opening, closing;
  double distance;
  std::vector<ToothID> capped;
  // Compared as an ordered list: positions nearest the midline come first, so {8, 9, 7} and {7, 8,
  // 9} are different results.
  std::vector<ToothID> expected;
};

// Universal numbers: 8 and 9 are FDI 11 and 21, 7 and 10 are FDI 12 and 22.
const GapCase kGaps[] = {
    {"one missing after 5, 3.5 mm", 5, 7, 3.5, {}, {6}},
    {"one missing after 5, 2.9 mm", 5, 7, 2.9, {}, {}},
    {"after 2 the gap needs more than 4 mm", 2, 4, 3.9, {}, {}},
    {"after 2, 4.1 mm", 2, 4, 4.1, {}, {3}},
    {"after 13 the gap needs more than 4 mm", 13, 15, 3.5, {}, {}},
    {"exactly the minimum places nothing", 5, 7, 3.0, {}, {}},
    {"exactly 4 per position keeps every one", 6, 10, 12.0, {}, {8, 9, 7}},
    {"three incisors in 10 mm keep the two nearest the midline", 6, 10, 10.0, {}, {8, 9}},
    {"a capped position blocks the whole gap", 6, 10, 12.0, {9}, {}},
    {"overlapping neighbours keep none", 6, 10, -0.5, {}, {}},
    {"neighbours side by side", 6, 7, 9.0, {}, {}},
    {"lower jaw, after 20", 20, 22, 3.2, {}, {21}},
};

class PonticGapTable : public ::testing::TestWithParam<GapCase> {};

TEST_P(PonticGapTable, PicksThePositions) {
  const GapCase& c = GetParam();
  const auto capped = [&c](ToothID id) {
    for (ToothID t : c.capped)
      if (t == id) return true;
    return false;
  };
  EXPECT_EQ(PonticTeethObject::PonticPositions(c.opening, c.closing, c.distance, capped), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Rules, PonticGapTable, ::testing::ValuesIn(kGaps));

// The gaps of a case: between present teeth only, never after the last one,
// and not where a cap stands.
TEST(PonticGapTest, TheCaseGapsBetweenPresentTeeth) {
  molvra::test::StandardToothFolder standardTeeth(molvra::test::StandardToothFolder::Use::kShipped);
  const std::string dir = molvra::test::MakeTempDir("pontic-gaps");
  MolvraData data;
  molvra::test::SyntheticCaseOptions options;
  // The upper row lacks 5 and 9 between present teeth. In the lower row 19, 20 and 21 stand side
  // by side, so no gap may be found there.
  options.teeth = {3, 4, 6, 7, 8, 10, 11, 19, 20, 21};
  molvra::test::BuildSyntheticCase(data, dir, "case1", options);
  PonticTeethObject* upper = data.GetPonticTeethObject(kUpperArch);
  ASSERT_NE(upper, nullptr);
  EXPECT_EQ(upper->GetStandardFeatures().size(), 16u);
  std::vector<ToothID> filled;
  for (const PonticTeethObject::Gap& gap : upper->FindPonticGaps()) {
    EXPECT_GT(gap.distance, 3.0);
    filled.insert(filled.end(), gap.positions.begin(), gap.positions.end());
  }
  EXPECT_EQ(filled, (std::vector<ToothID>{5, 9}));
  EXPECT_TRUE(data.GetPonticTeethObject(kLowerArch)->FindPonticGaps().empty());

  ASSERT_TRUE(data.GetSproutHatObject()->AddSproutHat(9, {8, 10}));
  filled.clear();
  for (const PonticTeethObject::Gap& gap : upper->FindPonticGaps())
    filled.insert(filled.end(), gap.positions.begin(), gap.positions.end());
  EXPECT_EQ(filled, (std::vector<ToothID>{5}));
  // Finding the gaps builds no tooth, so position 5 is still empty although it was reported twice.
  EXPECT_EQ(upper->GetPonticTooth(5), nullptr);
  upper->Clear();
  EXPECT_TRUE(upper->GetStandardFeatures().empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
