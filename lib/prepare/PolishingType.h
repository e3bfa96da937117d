#pragma once

#include <cstdint>

// Brush kind of the repair block's grinding tool: what a step does to the
// surface under the brush, along the brush region's normal N.
enum PolishingType : std::int32_t {
  PolishingRise = 0,    // along +N, scaled by the strength ("extrude")
  PolishingDrop = 1,    // along -N, scaled by the strength ("intrude")
  PolishingSmooth = 2,  // along -N by a fixed small step, whatever the strength
};
