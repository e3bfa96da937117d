#pragma once

#include "wizard/CutToothStateView.h"

// View 4: cutting lines of the upper jaw.
class UpperCutToothStateView : public CutToothStateView {
 public:
  UpperCutToothStateView(StateViewManager* views, FunctionBlockManager* manager)
      : CutToothStateView(views, manager, 4, true) {}
};
