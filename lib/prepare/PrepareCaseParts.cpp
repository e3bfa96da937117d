// What the case model holds of this folder, filled in at load.
#include "core/CaseParts.h"
#include "prepare/SeedObject.h"

namespace {

[[maybe_unused]] const bool kFilled = [] {
  FillCasePartKind(CaseParts::Get().seeds);
  return true;
}();

}  // namespace
