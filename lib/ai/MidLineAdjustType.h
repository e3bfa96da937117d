#pragma once

#include <cstdint>

// How the two mid planes move together; the value is the index of the
// midline panel's mode list.
enum MidLineAdjustType : std::int32_t {
  AutoAlignMidLines = 0,
  AdjustMidLinesSeparately = 1,
  AdjustUpperMidLineOnly = 2,
};
