#pragma once

#include <map>
#include <vector>

#include "korvel/CVector3d.h"
#include "korvel/KorvelExport.h"

// Tooth alignment of one jaw. So far the arch the alignment aims at: a
// smooth curve through one point per tooth.
class KORVEL_API AlignTeeth {
 public:
  static constexpr int kArchControlPointCount = 7;

  // arch: 0 upper, 1 lower.
  explicit AlignTeeth(int arch) : m_ArchType(arch) {}

  // Seven control points at equal arc length along a smooth curve fitted to
  // the points (keyed by tooth id), from the lowest id to the highest, all on
  // the plane through the points' centroid normal to occlusalNormal; origin
  // becomes that centroid. Fewer than three points (or a zero normal) give an
  // empty list and leave origin as it was.
  std::vector<CVector3d> CalcPersonalDentalArchControlPoints(const std::map<int, CVector3d>& archPoints,
                                                             const CVector3d& occlusalNormal, CVector3d& origin) const;

  int GetArchType() const { return m_ArchType; }

 private:
  int m_ArchType;
};
