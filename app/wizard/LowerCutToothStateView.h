#pragma once

#include "wizard/CutToothStateView.h"

// View 9: cutting lines of the lower jaw.
class LowerCutToothStateView : public CutToothStateView {
 public:
  LowerCutToothStateView(StateViewManager* views, FunctionBlockManager* manager)
      : CutToothStateView(views, manager, 9, false) {}
};
