/*
 * Checks the exact-match lookups and radix sorts of same_place, and the triangle lookup of
 * repair_soup, against hand-written answers or std::sort.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "korvel/CPolydataRepairSoup.h"
#include "korvel/SamePlace.h"

namespace {

TEST(SamePlaceTest, EachPointNamesTheFirstPointAtItsPlace) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double x, y, z;
    std::int64_t first;
  };
  // A row's position is its point's index, so the last row, index 8, expects 1, the first row
  // holding (1, 2, 3). Matching has no tolerance: 3.0000001 is a place of its own.
  const std::vector<Case> cases = {
      {0, 0, 0, 0},          {1, 2, 3, 1},   {-0.0, 0, -0.0, 0},  // -0 is the place of 0
      {1, 2, 3, 1},          {nan, 0, 0, 4}, {nan, 0, 0, 5},      // NaN shares no place
      {1, 2, 3.0000001, 6},  {3, 2, 1, 7},   {1, 2, 3, 1},
  };
  std::vector<double> xyz;
  for (const Case& c : cases) xyz.insert(xyz.end(), {c.x, c.y, c.z});
  const std::vector<std::int64_t> first = same_place::FirstAtSamePlace<std::int64_t>(xyz);
  ASSERT_EQ(first.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(first[i], cases[i].first) << "point " << i;
  EXPECT_TRUE(same_place::AnyTwoAtOnePlace(xyz));
  // The two NaN points are alike in every coordinate and still do not count as a pair.
  EXPECT_FALSE(same_place::AnyTwoAtOnePlace({0, 0, 0, nan, 1, 1, nan, 1, 1}));
}

TEST(SamePlaceTest, RadixOrderIsTheOrderOfASort) {
  // Few distinct keys over the whole 64-bit range, so that many are equal
  // and some digits are the same everywhere.
  std::mt19937_64 random(7);
  std::vector<std::uint64_t> keys(64);
  for (std::uint64_t& key : keys) key = random() & 0xffff0000ffff00ffull;
  std::vector<std::pair<std::uint64_t, std::size_t>> pairs;
  // The second member rises with the position, so std::sort on the pairs leaves equal keys in
  // input order, and SortByKey has to be stable to match it.
  for (std::size_t i = 0; i < 200000; ++i) pairs.emplace_back(keys[random() % keys.size()], i);
  std::vector<std::pair<std::uint64_t, std::size_t>> expected = pairs;
  std::sort(expected.begin(), expected.end());
  same_place::SortByKey(pairs);
  EXPECT_EQ(pairs, expected);

  std::vector<std::uint64_t> plain;
  // Indices stay below 2^18, so the shift puts them in bits 40 to 57 and entries with equal keys
  // become distinct.
  for (const auto& pair : expected) plain.push_back(pair.first ^ (pair.second << 40));
  std::vector<std::uint64_t> sorted = plain;
  std::sort(sorted.begin(), sorted.end());
  same_place::SortKeys(plain);
  EXPECT_EQ(plain, sorted);
}

TEST(SamePlaceTest, TrianglesOverTheSamePointsNameTheFirst) {
  // Neither rotation nor winding matters, a repeated corner as in {0, 1, 1} gives -1, and {0, 1,
  // 3}, sharing just two points with the first, names itself.
  const std::vector<repair_soup::Tri> tris = {{0, 1, 2}, {2, 0, 1}, {1, 0, 2}, {0, 1, 1}, {3, 4, 5}, {5, 4, 3}, {0, 1, 3}};
  EXPECT_EQ(repair_soup::FirstOverSamePoints(tris), (std::vector<int>{0, 0, 0, -1, 4, 4, 6}));
}

}  // namespace
