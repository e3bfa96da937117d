#pragma once

// Display scale factor as the windows read it: QT_SCALE_FACTOR as a number
// (0 when it is not one), 1 when the variable is unset or empty. Start-up
// always sets it from the display.
double GetScaleFactor();
