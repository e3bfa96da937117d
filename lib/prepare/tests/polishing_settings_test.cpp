/*
 * Checks the two slider conversions of PolishingSettings against exact values, and that sliders 50
 * and 65 give the default radius and strength.
 */
#include <gtest/gtest.h>

#include "prepare/PolishingSettings.h"

namespace {

TEST(PolishingSettingsTest, SliderValuesTable) {
  struct Row {
    double slider;
    double radius;
    double strength;
  };
  // The rows lie on two lines, radius 0.2 + slider / 50 and strength (slider + 10) / 150, so 65
  // gives 1.5 and 0.5.
  const Row rows[] = {
      {0, 0.2, 1.0 / 15.0},
      {50, 1.2, 0.4},
      {65, 1.5, 0.5},
      {100, 2.2, 11.0 / 15.0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.slider);
    EXPECT_NEAR(PolishingSettings::RadiusFromSlider(row.slider), row.radius, 1e-15);
    EXPECT_NEAR(PolishingSettings::StrengthFromSlider(row.slider), row.strength, 1e-15);
  }
  // The defaults are the slider's middle for the radius and 65 for the strength.
  EXPECT_NEAR(PolishingSettings::RadiusFromSlider(50), PolishingSettings::kDefaultRadius, 1e-15);
  EXPECT_NEAR(PolishingSettings::StrengthFromSlider(65), PolishingSettings::kDefaultStrength, 1e-15);
}

}  // namespace
