// The occlusal plane record takes any bytes: it always returns, and a read
// that fails leaves the record exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/OcclusalPlaneData.h"

namespace {

bool Same(const OcclusalPlaneData& a, const OcclusalPlaneData& b) {
  // Bytes, so that NaN read into a field compares equal to itself.
  auto bytes = [](const CVector3d& v) { return std::string(reinterpret_cast<const char*>(v.Data()), 24); };
  bool same = bytes(a.GetNormal()) == bytes(b.GetNormal()) && bytes(a.GetOrigin()) == bytes(b.GetOrigin()) &&
              bytes(a.GetSecondAxis()) == bytes(b.GetSecondAxis()) &&
              bytes(a.GetThirdAxis()) == bytes(b.GetThirdAxis()) && a.GetHeader() == b.GetHeader() &&
              a.IsLoaded() == b.IsLoaded();
  for (int k = 0; k < 3; ++k) same = same && bytes(a.GetPlanePoint(k)) == bytes(b.GetPlanePoint(k));
  return same;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  OcclusalPlaneData record;
  // A record loaded before, so that "unchanged" is not the constructor's state.
  std::istringstream seed(std::string(8, '\0').replace(4, 4, "\xfe\xff\xff\xff", 4) + std::string(96, '\x11'));
  record.ReadFromStream(seed);
  const OcclusalPlaneData before = record;
  std::istringstream in(bytes);
  if (!record.ReadFromStream(in) && !Same(record, before)) std::abort();
  return 0;
}
