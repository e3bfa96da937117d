#pragma once

#include "wizard/AbstractStateView.h"

// The confirmation step of one jaw (views 5 and 10): the jaw is cut into
// teeth on the forward entry, which is refused when the cut fails. No panel.
class CutToothConfirmStateView : public AbstractStateView {
  Q_OBJECT

 public:
  void OnNextStep() override;
  void OnPrevStep() override;
  QString GetTipText() override;
  QString GetPrevStepText() override;
  QString GetNextStepText() override;
  bool OnEnter() override;
  bool OnLeave() override;
  void OnShow() override {}
  void OnHide() override {}
  int GetPrevButtonStyle() override { return 1; }
  int GetNextButtonStyle() override { return 0; }
  int GetTitleRow() override { return m_isUpper ? 1 : 2; }
  int GetTitleColumn() override { return 1; }

 protected:
  CutToothConfirmStateView(StateViewManager* views, FunctionBlockManager* manager, int id, bool isUpper);

  bool m_isUpper;
};
