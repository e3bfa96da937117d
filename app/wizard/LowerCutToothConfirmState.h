#pragma once

#include "wizard/CutToothConfirmStateView.h"

// View 10: the lower jaw cut into teeth.
class LowerCutToothConfirmState : public CutToothConfirmStateView {
 public:
  LowerCutToothConfirmState(StateViewManager* views, FunctionBlockManager* manager)
      : CutToothConfirmStateView(views, manager, 10, false) {}
};
