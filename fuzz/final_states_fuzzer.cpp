// The saved target states' file: whatever the bytes, the parse either takes
// every record or leaves the records it was given as they were.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "plan/FinalStateFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::array<FinalStateRecord, FinalStateFile::kMaxStates> records;
  records[0].name = "kept";
  records[0].upperArchElements[3] = 7;
  const auto before = records;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  int version = -5, count = -5;
  if (!FinalStateFile::ReadStates(in, version, count, records)) {
    if (version != -5 || count != -5 || records[0].name != before[0].name ||
        records[0].upperArchElements != before[0].upperArchElements)
      __builtin_trap();
    return 0;
  }
  if (count < 0 || count > FinalStateFile::kMaxStates) __builtin_trap();
  for (int i = 0; i < count; ++i)
    if (records[i].name.size() >= FinalStateRecord::kNameField) __builtin_trap();
  return 0;
}
