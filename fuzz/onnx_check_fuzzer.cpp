// The ONNX model-file check that runs before OpenCV's importer: any bytes, no
// read past them, and a refusal always carries its reason.
#include <cstddef>
#include <cstdint>
#include <string>

#include "predict/runner/OnnxCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const bool accepted = landora::CheckOnnxModel(bytes, {1, 224, 224, 3}, 16, error);
  if (!accepted && error.empty()) __builtin_trap();
  return 0;
}
