#pragma once

#include <string>

// Payload of the progress notification (15): the step text in the local
// 8-bit code page and the percent; 100 closes the progress display.
struct ProgressInfo {
  std::string text;
  int percent = 0;
};
