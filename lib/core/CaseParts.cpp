#include "core/CaseParts.h"

CaseParts& CaseParts::Get() {
  // Filled in from the static initialisers of the library's other folders.
  static CaseParts parts;
  return parts;
}
