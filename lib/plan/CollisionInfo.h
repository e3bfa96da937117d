#pragma once

#include <vector>

#include "core/ToothID.h"
#include "attachment/StepValueEntry.h"

// Neighbours of a jaw that overlap by more than 0.15 mm at the last stage:
// firstStep the first stage past 0.15 (-1 none), secondStep the last stage at
// which either tooth moves, the text the depth, the value the signed distance.
struct CollisionInfo {
  ArchType archType = kNoArch;
  std::vector<StepValueEntry> items;
  int count = 0;
};
