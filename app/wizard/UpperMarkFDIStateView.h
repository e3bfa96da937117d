#pragma once

#include "wizard/MarkFDIStateView.h"

// View 3: numbering of the upper jaw.
class UpperMarkFDIStateView : public MarkFDIStateView {
 public:
  UpperMarkFDIStateView(StateViewManager* views, FunctionBlockManager* manager)
      : MarkFDIStateView(views, manager, 3, true) {}
};
