#pragma once

#include "wizard/AbstractStateView.h"

// The confirmation step of one jaw (views 5 and 10): the jaw is cut into
// teeth on the forward entry, which is refused when the cut fails. No panel.
class CutToothConfirmStateView : public JawStateView {
  Q_OBJECT

 public:
  CutToothConfirmStateView(StateViewSwitcher* views, FunctionBlockManager* manager, int id, bool isUpper);
  QString GetTipText() override;
  QString GetNextStepText() override;
  bool OnEnter() override;
  bool OnLeave() override;
};
