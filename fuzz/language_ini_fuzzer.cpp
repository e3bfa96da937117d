// The profile's Language.ini parser takes any text: it always returns, and a
// text without the key directly followed by '=' gives -1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "arch/LanguageIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int language = ParseLanguageIni(text);
  if (text.find("language=") == std::string::npos && language != -1) std::abort();
  return 0;
}
