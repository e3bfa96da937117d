#pragma once

#include "prepare/PolishingType.h"

// The grinding brush's settings and how the panel's slider values (0 to 100)
// become them.
struct PolishingSettings {
  static constexpr double kDefaultRadius = 1.2;
  static constexpr double kDefaultStrength = 0.5;
  static constexpr PolishingType kDefaultType = PolishingSmooth;

  // Brush radius in millimetres: 0.2 at the slider's start, 2.2 at its end.
  static constexpr double RadiusFromSlider(double v) { return (v + 10.0) / 50.0; }
  // Displacement per step of a rise or drop: 1/15 to 11/15 of a millimetre.
  static constexpr double StrengthFromSlider(double v) { return (v + 10.0) / 150.0; }
};
