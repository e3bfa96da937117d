#pragma once

#include "wizard/GenerateFACCStateView.h"

// View 6: FA points of the upper jaw.
class UpperGenerateFACCStateView : public GenerateFACCStateView {
 public:
  UpperGenerateFACCStateView(StateViewManager* views, FunctionBlockManager* manager)
      : GenerateFACCStateView(views, manager, 6, true) {}
};
