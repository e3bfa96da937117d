#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "korvel/KorvelExport.h"
#include "korvel/SamePlace.h"

// What the self-intersection removal keeps between the repair passes of one
// scan: the triangles it left free of intersections, each known by a
// fingerprint of its corners' coordinates (so renumbered points keep it). A
// later pass checks only the triangles that are new since (hole fillings,
// moved corners) against the rest, instead of building CGAL's mesh and
// querying it all again. One memory per scan; not shared between threads.
class KORVEL_API CSelfIntersectionMemory {
 public:
  bool Empty() const { return m_clean.empty(); }
  bool Contains(std::uint64_t fingerprint) const {
    return std::binary_search(m_clean.begin(), m_clean.end(), fingerprint);
  }
  const std::vector<std::uint64_t>& Fingerprints() const { return m_clean; }  // sorted
  void Replace(std::vector<std::uint64_t> fingerprints) {
    same_place::SortKeys(fingerprints);
    m_clean = std::move(fingerprints);
  }
  void Clear() { m_clean.clear(); }

 private:
  std::vector<std::uint64_t> m_clean;  // sorted
};
