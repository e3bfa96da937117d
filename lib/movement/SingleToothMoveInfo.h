#pragma once

#include <string>

#include "core/ToothID.h"

// Per-tooth movement record (six texts and six values), copied by value.
struct SingleToothMoveInfo {
  ToothID toothId = kNoTooth;
  std::string texts[6];
  double values[6] = {0, 0, 0, 0, 0, 0};
};
