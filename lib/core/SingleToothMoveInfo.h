#pragma once

#include <string>

// Movement of one tooth from its initial pose, as texts and as numbers, copied
// by value. The field order is fixed: torque comes before tip here, while the
// block's six-number working arrays keep tip before torque.
struct SingleToothMoveInfo {
  int toothNumber = 0;  // FDI number; 0 in an empty record
  std::string mesioDistal;
  std::string labialLingual;
  std::string extrusionIntrusion;
  std::string torque;
  std::string tip;
  std::string rotation;
  // mm, mm, mm, degrees, degrees, degrees in the field order above.
  double values[6] = {0, 0, 0, 0, 0, 0};
};
