#pragma once

#include <string>

// The Bolton analysis texts, filled by the calculation block.
struct BoltonInfo {
  std::string fields[8];
};
