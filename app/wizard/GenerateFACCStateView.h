#pragma once

#include "wizard/AbstractStateView.h"

// The FA-point step of one jaw (views 6 and 11): the forward entry predicts
// FA points and long axes for the teeth without one; the step cannot be left
// in either direction until every tooth of the jaw has its FACC.
class GenerateFACCStateView : public JawStateView {
  Q_OBJECT

 public:
  GenerateFACCStateView(StateViewSwitcher* views, FunctionBlockManager* manager, int id, bool isUpper);
  QString GetTipText() override;
  QString GetNextStepText() override;
  bool OnEnter() override;
  bool OnLeave() override;
  void OnShow() override;
  void OnHide() override;

  // One predictor for the jaw's run; teeth with fewer than 10 crown points
  // or with a long axis are skipped; a failed tooth clears the AI flag.
  // Nothing runs when the jaw's updated step is not below the current one.
  void PredictFACC();

 signals:
  void ShowAdjustFACCWidget(bool show, bool isUpper);
};
