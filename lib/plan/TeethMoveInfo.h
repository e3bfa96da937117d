#pragma once

#include <vector>

#include "core/ToothID.h"

struct ToothMoveEntry {
  int toothFDI = 0;
  int step = 0;
  bool isMoving = false;  // between this stage and the next (the last: into it)
};

// Per present tooth and stage whether the tooth moves.
struct TeethMoveInfo {
  ArchType archType = kNoArch;
  std::vector<ToothMoveEntry> items;
};
