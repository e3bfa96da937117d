/*
 * Keeps one atomic flag, so threads may set and read it without locking.
 */
#include "korvel/KorvelSettings.h"

#include <atomic>

namespace Korvel {

namespace {
std::atomic<bool> g_debugOutput{false};
}

void SetDebugOutput(bool on) { g_debugOutput = on; }
bool GetDebugOutput() { return g_debugOutput; }

}  // namespace Korvel
