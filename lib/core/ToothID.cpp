/*
 * Translates between tooth numbers and FDI numbers and answers questions about jaw, quadrant and
 * neighbours. The lookup maps and jaw lists are built on first use and stay unchanged after that.
 * Neighbour and mirror queries work on a tooth's position in its jaw's list, not on its number, so
 * both jaws share the same arithmetic. Numbers without an entry end in a fallback value instead of
 * an error.
 */
#include "core/ToothID.h"

#include <map>

namespace {

// Lists ended by -1, turned into vectors on first use.
const ToothID kAllTeeth[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                             18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, -1};
const ToothID kUpperTeeth[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, -1};
const ToothID kLowerTeeth[] = {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, -1};
const ToothID kCanineUpper[] = {6, 7, 8, 9, 10, 11, -1};
const ToothID kCanineLower[] = {22, 23, 24, 25, 26, 27, -1};
const ToothID kMolarUpper[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -1};
const ToothID kMolarLower[] = {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, -1};

// The list must end in -1, since the loop has no other stop; the marker itself is not copied.
std::vector<ToothID> ToList(const ToothID* ids) {
  std::vector<ToothID> list;
  for (; *ids != -1; ++ids) list.push_back(*ids);
  return list;
}

std::vector<ToothID> Concat(const ToothID* a, const ToothID* b) {
  std::vector<ToothID> list = ToList(a);
  std::vector<ToothID> tail = ToList(b);
  list.insert(list.end(), tail.begin(), tail.end());
  return list;
}

const std::map<int, ToothID>& FdiToId() {
  static const std::map<int, ToothID> map = [] {
    std::map<int, ToothID> m;
    // Inverts ToothIDToFDI, so the two directions cannot disagree; the first call here also needs
    // the IdToFdi map.
    for (ToothID id = 1; id <= 32; ++id) m[ToothIDToFDI(id)] = id;
    return m;
  }();
  return map;
}

const std::map<ToothID, int>& IdToFdi() {
  static const std::map<ToothID, int> map = [] {
    std::map<ToothID, int> m;
    // Each pass fills one tooth per quadrant: i = 2 gives 3 -> 16, 11 -> 23, 19 -> 36 and 27 ->
    // 43.
    for (int i = 0; i < 8; ++i) {
      m[1 + i] = 18 - i;   // upper right, 18..11
      m[9 + i] = 21 + i;   // upper left, 21..28
      m[17 + i] = 38 - i;  // lower left, 38..31
      m[25 + i] = 41 + i;  // lower right, 41..48
    }
    return m;
  }();
  return map;
}

const std::map<ToothID, int>& IdToQuadrant() {
  static const std::map<ToothID, int> map = [] {
    std::map<ToothID, int> m;
    // Integer division groups by eight: 8 gives 7 / 8 + 1 = 1, 9 gives 2 and 32 gives 4.
    for (ToothID id = 1; id <= 32; ++id) m[id] = (id - 1) / 8 + 1;
    return m;
  }();
  return map;
}

const std::map<ToothID, ArchType>& IdToArch() {
  static const std::map<ToothID, ArchType> map = [] {
    std::map<ToothID, ArchType> m;
    for (ToothID id = 1; id <= 32; ++id) m[id] = id <= 16 ? kUpperArch : kLowerArch;
    return m;
  }();
  return map;
}

// Position of the tooth in its own jaw's 16-entry list, or -1.
int PositionInArch(ToothID id) {
  ArchType arch = GetArchTypeOfTooth(id);
  if (arch == kNoArch) return -1;
  const std::vector<ToothID>& list = GetToothIDsOfArch(arch);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == id) return static_cast<int>(i);
  return -1;
}

}  // namespace

ToothID FDIToToothID(int fdi) {
  const auto& map = FdiToId();
  auto it = map.find(fdi);
  return it == map.end() ? kNoTooth : it->second;
}

int ToothIDToFDI(ToothID id) {
  const auto& map = IdToFdi();
  auto it = map.find(id);
  return it == map.end() ? -1 : it->second;
}

ArchType GetArchTypeOfTooth(ToothID id) {
  const auto& map = IdToArch();
  auto it = map.find(id);
  return it == map.end() ? kNoArch : it->second;
}

int GetToothQuadrant(ToothID id) {
  const auto& map = IdToQuadrant();
  auto it = map.find(id);
  return it == map.end() ? 1 : it->second;
}

// An unknown selector, kNoArch included, gets the empty list, so a caller can loop over the result
// without a check.
const std::vector<ToothID>& GetToothIDsOfArch(ArchType arch) {
  static const std::vector<ToothID> upper = ToList(kUpperTeeth);
  static const std::vector<ToothID> lower = ToList(kLowerTeeth);
  static const std::vector<ToothID> all = ToList(kAllTeeth);
  static const std::vector<ToothID> none;
  switch (arch) {
    case kUpperArch:
      return upper;
    case kLowerArch:
      return lower;
    case kBothArch:
      return all;
    default:
      return none;
  }
}

std::vector<ToothID> GetWidthSumToothIDs(ArchType arch, ToothRange range) {
  const ToothID* upper = nullptr;
  const ToothID* lower = nullptr;
  if (range == kAnteriorRange) {
    upper = kCanineUpper;
    lower = kCanineLower;
  } else if (range == kFirstMolarRange) {
    upper = kMolarUpper;
    lower = kMolarLower;
  } else {
    return {};
  }
  switch (arch) {
    case kUpperArch:
      return ToList(upper);
    case kLowerArch:
      return ToList(lower);
    case kBothArch:
      // Upper teeth come first: the anterior range for both jaws is 6 to 11, then 22 to 27.
      return Concat(upper, lower);
    default:
      return {};
  }
}

// Position i maps to 15 - i: tooth 3 sits at 2 and gives position 13, tooth 14; tooth 17 gives 32.
// Mirroring twice returns the start.
ToothID GetMirrorToothID(ToothID id) {
  int i = PositionInArch(id);
  if (i < 0) return kNoTooth;
  return GetToothIDsOfArch(GetArchTypeOfTooth(id))[15 - i];
}

ToothID GetNextToothID(ToothID id) {
  int i = PositionInArch(id);
  // Neighbours stop at the jaw's end: 16 has no next tooth, although 17 is a valid number.
  if (i < 0 || i == 15) return kNoTooth;
  return GetToothIDsOfArch(GetArchTypeOfTooth(id))[i + 1];
}

ToothID GetPreviousToothID(ToothID id) {
  int i = PositionInArch(id);
  // Covers both an unknown tooth (-1) and the jaw's first tooth (0), so 17 does not step back to
  // 16.
  if (i <= 0) return kNoTooth;
  return GetToothIDsOfArch(GetArchTypeOfTooth(id))[i - 1];
}
