#pragma once

// Points at exactly one place, found through a hash table of their
// coordinates instead of a sort of them all: the repair passes ask this of
// the whole scan several times.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace same_place {

// For each of the n points (coordinates xyz[3i..3i+2]) the lowest-numbered
// point at the same place: coordinates equal as doubles compare, so -0 and 0
// are one place, and a point with a NaN coordinate shares its place with no
// other. first[i] == i for the first point at each place.
template <typename Index>
std::vector<Index> FirstAtSamePlace(const std::vector<double>& xyz) {
  const std::size_t n = xyz.size() / 3;
  std::vector<Index> first(n);
  if (n == 0) return first;
  const auto bitsOf = [](double c) {
    if (c == 0) c = 0;  // -0 and 0 alike
    std::uint64_t bits;
    std::memcpy(&bits, &c, sizeof bits);
    return bits;
  };
  int shift = 4;
  while ((std::size_t{1} << shift) < 2 * n) ++shift;
  const std::size_t mask = (std::size_t{1} << shift) - 1;
  std::vector<std::int64_t> table(mask + 1, -1);
  for (std::size_t i = 0; i < n; ++i) {
    const double* p = &xyz[3 * i];
    if (std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2])) {
      first[i] = static_cast<Index>(i);
      continue;
    }
    std::uint64_t hash = bitsOf(p[0]) * 0x9e3779b97f4a7c15ull;
    hash = (hash ^ (hash >> 29) ^ bitsOf(p[1])) * 0xbf58476d1ce4e5b9ull;
    hash = (hash ^ (hash >> 31) ^ bitsOf(p[2])) * 0x94d049bb133111ebull;
    std::size_t slot = static_cast<std::size_t>(hash ^ (hash >> 32)) & mask;
    for (;; slot = (slot + 1) & mask) {
      const std::int64_t id = table[slot];
      if (id < 0) {
        table[slot] = static_cast<std::int64_t>(i);
        first[i] = static_cast<Index>(i);
        break;
      }
      const double* q = &xyz[3 * static_cast<std::size_t>(id)];
      if (q[0] == p[0] && q[1] == p[1] && q[2] == p[2]) {
        first[i] = static_cast<Index>(id);
        break;
      }
    }
  }
  return first;
}

// Whether any two of the points are at one place (as above).
inline bool AnyTwoAtOnePlace(const std::vector<double>& xyz) {
  const std::vector<std::int64_t> first = FirstAtSamePlace<std::int64_t>(xyz);
  for (std::size_t i = 0; i < first.size(); ++i)
    if (first[i] != static_cast<std::int64_t>(i)) return true;
  return false;
}

// Sorts (key, index) pairs by key, those of one key in their given order: a
// radix sort, in place of a comparison sort of the 64-bit fingerprints.
// Given in index order, the result is the order of a sort of the pairs.
template <typename Pair>
void SortByKey(std::vector<Pair>& items) {
  std::vector<Pair> other(items.size());
  for (int shift = 0; shift < 64; shift += 16) {
    std::vector<std::size_t> count((1u << 16) + 1, 0);
    for (const Pair& item : items) ++count[((item.first >> shift) & 0xffff) + 1];
    bool one = items.empty();  // this digit the same everywhere: nothing to move
    for (std::size_t d = 1; d < count.size() && !one; ++d) one = count[d] == items.size();
    if (one) continue;
    for (std::size_t d = 1; d < count.size(); ++d) count[d] += count[d - 1];
    for (const Pair& item : items) other[count[(item.first >> shift) & 0xffff]++] = item;
    items.swap(other);
  }
}

// Sorts 64-bit keys in increasing order.
inline void SortKeys(std::vector<std::uint64_t>& keys) {
  std::vector<std::uint64_t> other(keys.size());
  for (int shift = 0; shift < 64; shift += 16) {
    std::vector<std::size_t> count((1u << 16) + 1, 0);
    for (std::uint64_t key : keys) ++count[((key >> shift) & 0xffff) + 1];
    bool one = keys.empty();
    for (std::size_t d = 1; d < count.size() && !one; ++d) one = count[d] == keys.size();
    if (one) continue;
    for (std::size_t d = 1; d < count.size(); ++d) count[d] += count[d - 1];
    for (std::uint64_t key : keys) other[count[(key >> shift) & 0xffff]++] = key;
    keys.swap(other);
  }
}

}  // namespace same_place
