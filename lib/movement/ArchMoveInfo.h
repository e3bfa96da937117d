#pragma once

#include <string>

#include "core/ToothID.h"

// Position of a moved jaw as the jaw-jump panel shows it (message 1 of
// MoveArchFB): tx, tz and -ty (upper) or ty (lower) with two decimals; the jaw
// is -1 and the texts are empty when no jaw is selected.
struct ArchMoveInfo {
  ArchType arch = kNoArch;
  std::string first;
  std::string second;
  std::string third;
};
