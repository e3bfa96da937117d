#pragma once

#include "wizard/MarkFDIStateView.h"

// View 8: numbering of the lower jaw.
class LowerMarkFDIStateView : public MarkFDIStateView {
 public:
  LowerMarkFDIStateView(StateViewManager* views, FunctionBlockManager* manager)
      : MarkFDIStateView(views, manager, 8, false) {}
};
