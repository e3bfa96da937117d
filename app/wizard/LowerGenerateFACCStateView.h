#pragma once

#include "wizard/GenerateFACCStateView.h"

// View 11: FA points of the lower jaw.
class LowerGenerateFACCStateView : public GenerateFACCStateView {
 public:
  LowerGenerateFACCStateView(StateViewManager* views, FunctionBlockManager* manager)
      : GenerateFACCStateView(views, manager, 11, false) {}
};
