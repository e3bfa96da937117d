#pragma once

#include "wizard/CutToothConfirmStateView.h"

// View 5: the upper jaw cut into teeth.
class UpperCutToothConfirmStateView : public CutToothConfirmStateView {
 public:
  UpperCutToothConfirmStateView(StateViewManager* views, FunctionBlockManager* manager)
      : CutToothConfirmStateView(views, manager, 5, true) {}
};
