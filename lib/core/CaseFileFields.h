#pragma once

#include <cmath>
#include <istream>
#include <ostream>

#include "korvel/CBinaryStream.h"
#include "korvel/CPolydataMethods.h"
#include "korvel/CVector3d.h"

// Fields shared by the case files. Readers take only plausible numbers: a
// coordinate, direction or matrix element that is not finite or lies beyond
// the bound of the mesh blocks is damage, and the file is refused.
namespace case_file {

inline bool IsPlausible(double v) { return std::isfinite(v) && std::fabs(v) <= CPolydataMethods::kMaxCoordinate; }

inline bool ArePlausible(const double* v, int count) {
  for (int i = 0; i < count; ++i)
    if (!IsPlausible(v[i])) return false;
  return true;
}

// count doubles, all plausible; on false the values are not to be used.
inline bool ReadPlausibleDoubles(std::istream& in, double* v, int count) {
  return CBinaryStream::ReadDoubles(in, v, count) && ArePlausible(v, count);
}

// Vectors of the case files: three little-endian doubles.
inline void WriteVector(std::ostream& out, const CVector3d& v) { CBinaryStream::WriteDoubles(out, v.Data(), 3); }

// False on a short stream or an implausible component; v is then untouched.
inline bool ReadVector(std::istream& in, CVector3d& v) {
  double d[3];
  if (!ReadPlausibleDoubles(in, d, 3)) return false;
  v.SetValue(d[0], d[1], d[2]);
  return true;
}

}  // namespace case_file
