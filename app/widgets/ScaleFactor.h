#pragma once

#include <QString>

// Display scale factor as the windows read it: QT_SCALE_FACTOR as a number
// (0 when it is not one), 1 when the variable is unset or empty. Start-up
// always sets it from the display.
double GetScaleFactor();

// Display scale rule: 1 up to 1920 pixels wide, otherwise the smaller of the
// two pixel-to-unit ratios, snapped to 1.5 or 2 from 3840 pixels up.
double ScaleFactorFor(int width, int height, int pixelWidth, int pixelHeight);
// Two decimals, as written to QT_SCALE_FACTOR.
QString ScaleFactorText(double factor);
// Reads the primary display and writes QT_SCALE_FACTOR (1.00 when the display
// cannot be read).
void SetScaleFactorFromScreen();
