#pragma once

#include "wizard/GenerateToothRootStateView.h"

// View 12: virtual roots of the lower jaw.
class LowerGenerateToothRootStateView : public GenerateToothRootStateView {
 public:
  LowerGenerateToothRootStateView(StateViewManager* views, FunctionBlockManager* manager)
      : GenerateToothRootStateView(views, manager, 12, false) {}
};
