#pragma once

namespace molvra::platform {
class ProcessLauncher;
}

// After a language change: starts a new instance of the program with the
// same arguments, then quits the event loop; the new instance reads the
// language at its start. False (and the loop keeps running) when the new
// instance cannot be started.
bool RestartProgram(molvra::platform::ProcessLauncher* launcher = nullptr);
