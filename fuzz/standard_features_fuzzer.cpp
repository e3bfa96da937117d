// The standard-tooth feature reader takes any text: it always returns, and
// only the jaw's own positions and the five names come back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/StandardTeethFeatures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    for (const auto& [id, points] : ParseStandardTeethFeatures(text, arch)) {
      if (id < 16 * arch + 1 || id > 16 * arch + 16) std::abort();
      if (points.size() > 5) std::abort();
    }
  }
  return 0;
}
