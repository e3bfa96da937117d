// Feeds arbitrary bytes to the reader of "f1DeformPt.txt" and aborts when it
// returns more points than its bound or a point that is not finite.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "attachment/AttachmentDeformFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::array<double, 3>> points = {{1, 2, 3}};
  const int skipped = ReadDeformPoints(in, points);
  if (skipped < 0 || points.size() > static_cast<std::size_t>(kMaxDeformPoints)) std::abort();
  for (const auto& p : points)
    for (double v : p)
      if (!std::isfinite(v)) std::abort();
  return 0;
}
