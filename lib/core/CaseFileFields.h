#pragma once

#include <istream>
#include <ostream>

#include "korvel/CBinaryStream.h"
#include "korvel/CVector3d.h"

// Vectors of the case files: three little-endian doubles.
namespace case_file {

inline void WriteVector(std::ostream& out, const CVector3d& v) { CBinaryStream::WriteDoubles(out, v.Data(), 3); }

inline bool ReadVector(std::istream& in, CVector3d& v) {
  double d[3];
  if (!CBinaryStream::ReadDoubles(in, d, 3)) return false;
  v.SetValue(d[0], d[1], d[2]);
  return true;
}

}  // namespace case_file
