// The model-file check that runs before any importer: any bytes, no read
// past them, and a refusal unless the walk accepts the whole graph.
#include <cstddef>
#include <cstdint>
#include <string>

#include "predict/runner/GraphDefCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const bool accepted = landora::CheckGraphDef(bytes, {"0", "add_1"}, error);
  if (accepted == !error.empty() && !accepted) __builtin_trap();
  return 0;
}
