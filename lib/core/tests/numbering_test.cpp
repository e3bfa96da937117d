/*
 * Checks the conversion between two-digit FDI numbers and tooth ids 1 to 32, and the queries on
 * those ids: arch, quadrant, neighbours, mirror tooth and id lists. Ids 1 to 16 belong to arch 0
 * and 17 to 32 to arch 1, while 2 asks the list functions for both. Bad input is answered with -1
 * or an empty list, except by the quadrant query.
 */
#include <gtest/gtest.h>

#include "core/ToothID.h"

namespace {

struct FdiCase {
  int fdi;
  ToothID id;
};

TEST(ToothNumbering, FdiToToothId) {
  const FdiCase cases[] = {{18, 1},  {11, 8},  {21, 9},  {28, 16}, {38, 17}, {31, 24}, {41, 25}, {48, 32},
                           {10, -1}, {19, -1}, {20, -1}, {30, -1}, {49, -1}, {51, -1}, {0, -1}};
  for (const auto& c : cases) EXPECT_EQ(FDIToToothID(c.fdi), c.id) << "FDI " << c.fdi;
}

TEST(ToothNumbering, RoundTripAndOutOfRange) {
  for (ToothID id = 1; id <= 32; ++id) EXPECT_EQ(FDIToToothID(ToothIDToFDI(id)), id);
  EXPECT_EQ(ToothIDToFDI(0), -1);
  EXPECT_EQ(ToothIDToFDI(33), -1);
  EXPECT_EQ(ToothIDToFDI(-1), -1);
}

TEST(ToothNumbering, JawAndQuadrant) {
  struct Case {
    ToothID id;
    ArchType arch;
    int quadrant;
  };
  // An id outside 1 to 32 still gets quadrant 1, so only its arch of -1 tells it from a real
  // tooth.
  const Case cases[] = {{1, 0, 1},  {8, 0, 1},  {9, 0, 2},  {16, 0, 2},  {17, 1, 3}, {24, 1, 3},
                        {25, 1, 4}, {32, 1, 4}, {0, -1, 1}, {-1, -1, 1}, {33, -1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(GetArchTypeOfTooth(c.id), c.arch) << c.id;
    EXPECT_EQ(GetToothQuadrant(c.id), c.quadrant) << c.id;
  }
}

TEST(ToothNumbering, WalkAndMirror) {
  struct Case {
    ToothID id, next, previous, mirror;
  };
  // The walk stays inside one arch: 16 has no next and 17 no previous. Mirror ids add up to 17 in
  // arch 0 and to 49 in arch 1, as with 8 and 9 or 24 and 25.
  const Case cases[] = {{1, 2, -1, 16},   {8, 9, 7, 9},     {16, -1, 15, 1}, {17, 18, -1, 32},
                        {24, 25, 23, 25}, {32, -1, 31, 17}, {0, -1, -1, -1}, {33, -1, -1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(GetNextToothID(c.id), c.next) << c.id;
    EXPECT_EQ(GetPreviousToothID(c.id), c.previous) << c.id;
    EXPECT_EQ(GetMirrorToothID(c.id), c.mirror) << c.id;
  }
}

TEST(ToothNumbering, ArchListsAreFixedObjects) {
  const std::vector<ToothID>& all = GetToothIDsOfArch(2);
  // Equal addresses show that repeated calls return one lasting list, not a new one each time.
  EXPECT_EQ(&all, &GetToothIDsOfArch(2));
  ASSERT_EQ(all.size(), 32u);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(all[i], i + 1);
  EXPECT_EQ(GetToothIDsOfArch(0).front(), 1);
  EXPECT_EQ(GetToothIDsOfArch(1).front(), 17);
  EXPECT_TRUE(GetToothIDsOfArch(3).empty());
  EXPECT_TRUE(GetToothIDsOfArch(-1).empty());
}

TEST(ToothNumbering, WidthSumLists) {
  EXPECT_EQ(GetWidthSumToothIDs(0, 0), (std::vector<ToothID>{6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(GetWidthSumToothIDs(1, 0), (std::vector<ToothID>{22, 23, 24, 25, 26, 27}));
  std::vector<ToothID> both = GetWidthSumToothIDs(2, 0);
  ASSERT_EQ(both.size(), 12u);
  EXPECT_EQ(both.front(), 6);  // upper first
  EXPECT_EQ(both[6], 22);
  EXPECT_EQ(GetWidthSumToothIDs(0, 1).size(), 12u);
  EXPECT_EQ(GetWidthSumToothIDs(0, 1).front(), 3);
  EXPECT_EQ(GetWidthSumToothIDs(1, 1).back(), 30);
  EXPECT_EQ(GetWidthSumToothIDs(2, 1).size(), 24u);
  EXPECT_TRUE(GetWidthSumToothIDs(3, 0).empty());
  EXPECT_TRUE(GetWidthSumToothIDs(0, 2).empty());
}

}  // namespace
