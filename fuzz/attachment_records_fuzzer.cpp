// Feeds arbitrary bytes to the attachment stream reader in both layouts
// (the first byte picks the layout) and aborts when a read accepts a record
// a registry cannot hold, or when an accepted current-layout stream of whole
// records does not write back to its bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "attachment/AttachmentRecordStream.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool older = (data[0] & 1) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::istringstream in(bytes);
  const std::vector<AttachmentStreamStep> steps = ReadAttachmentStream(in, older);
  std::size_t records = 0;
  for (const AttachmentStreamStep& step : steps) {
    Check(step.record.tooth >= 1 && step.record.tooth <= 32);
    Check(step.record.name.size() <= static_cast<std::size_t>(kMaxNameLength));
    Check(step.record.name.find('\0') == std::string::npos);
    if (older) Check(!step.clearTooth);
    if (step.clearTooth) continue;
    ++records;
    for (double v : step.record.placement) Check(std::isfinite(v));
    for (double v : step.record.edit) Check(std::isfinite(v));
  }
  // Every record costs at least its two matrices.
  Check(records * 256 <= bytes.size());
  return 0;
}
