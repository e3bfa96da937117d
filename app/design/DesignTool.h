#pragma once

#include <vector>

// One tool of the design palette: its icon, its action and whether the
// collapsed column carries it too.
struct DesignTool {
  const char* icon;
  int actionId;
  bool inColumn;
};
// The fifteen tools in palette order.
const std::vector<DesignTool>& DesignTools();
