#pragma once

#include <vector>

#include "core/ToothID.h"
#include "attachment/StepValueEntry.h"

// The IPR values of a jaw: secondStep the stage, the text and the value the
// amount in mm; firstStep is not filled.
struct IprInfo {
  ArchType archType = kNoArch;
  std::vector<StepValueEntry> items;
  int count = 0;
};
