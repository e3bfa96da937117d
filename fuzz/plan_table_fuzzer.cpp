// The plan name table takes any text: every file name it keeps may be joined
// into a path, and what it writes reads back as the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plan/PlanNameTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  const PlanNameTable::Table table = PlanNameTable::Parse(text);
  for (const auto& [name, fileName] : table)
    if (!PlanNameTable::IsTableFileName(fileName)) std::abort();
  if (PlanNameTable::Parse(PlanNameTable::Serialize(table)) != table) std::abort();
  return 0;
}
