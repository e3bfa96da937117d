#pragma once

#include <string>

// One row of a stage table between two teeth (FDI numbers): a collision or
// an IPR value, its text printed "%.1lf".
struct StepValueEntry {
  int firstStep = -1;
  int secondStep = -1;
  int firstToothFDI = 0;
  int secondToothFDI = 0;
  std::string valueText;
  double value = 0.0;
};
