#pragma once

// One IPR entry: at a plan step, between a tooth and the next existing tooth
// of its jaw, the amount in mm.
struct IPRValueInfo {
  int step = 0;
  int toothId = 0;
  int neighbourToothId = 0;
  double value = 0.0;
};
