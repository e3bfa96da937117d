// What the case model holds of this folder, filled in at load.
#include "core/CaseParts.h"
#include "plan/PrintTagObject.h"

namespace {

[[maybe_unused]] const bool kFilled = [] {
  CaseParts::PrintTags& tags = CaseParts::Get().printTags;
  FillCasePartKind(tags);
  tags.clear = [](PrintTagObject& object) { object.Clear(); };
  return true;
}();

}  // namespace
