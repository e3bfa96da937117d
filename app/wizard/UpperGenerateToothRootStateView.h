#pragma once

#include "wizard/GenerateToothRootStateView.h"

// View 7: virtual roots of the upper jaw.
class UpperGenerateToothRootStateView : public GenerateToothRootStateView {
 public:
  UpperGenerateToothRootStateView(StateViewManager* views, FunctionBlockManager* manager)
      : GenerateToothRootStateView(views, manager, 7, true) {}
};
