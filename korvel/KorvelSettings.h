#pragma once

#include "korvel/KorvelExport.h"

namespace Korvel {

// Process-wide switch for the geometry layer's diagnostic output.
KORVEL_API void SetDebugOutput(bool on);
KORVEL_API bool GetDebugOutput();

}  // namespace Korvel
