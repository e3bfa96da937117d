// The demo tooth-detection service's reading of an uploaded image: any
// bytes; only a 512 x 512 JPEG is decoded, and a reply is valid JSON.
#include <cstddef>
#include <cstdint>
#include <string>

#include "JsonUtil.h"
#include "ToothDetectService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string body, error;
  if (caseserver::ToothDetectReply(bytes, body, error)) {
    Json::Value reply;
    if (!caseserver::ParseJson(body, reply)) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
