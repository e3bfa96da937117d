#pragma once

#include <cstdint>

// Brush kind of the repair block's grinding tool: 0 rise, 1 drop, 2 smooth.
enum PolishingType : std::int32_t {};
