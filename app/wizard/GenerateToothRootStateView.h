#pragma once

#include "wizard/AbstractStateView.h"

// The root step of one jaw (views 7 and 12): leaving forward confirms the
// jaw's virtual roots; leaving the lower jaw's step forward also opens the AI
// block and shows the case's jaws from the front.
class GenerateToothRootStateView : public JawStateView {
  Q_OBJECT

 public:
  GenerateToothRootStateView(StateViewSwitcher* views, FunctionBlockManager* manager, int id, bool isUpper);
  void OnNextStep() override;
  QString GetTipText() override;
  QString GetNextStepText() override;
  bool OnEnter() override;
  bool OnLeave() override;
  void OnShow() override;
  void OnHide() override;

 signals:
  void ShowGenerateToothRootWidget(bool show, bool isUpper);
  void SetAllViewpointButtonEnabel(bool enable);
  void SetViewpointUpperButtonEnabel(bool enable);
  void SetViewpointLowerButtonEnabel(bool enable);
};
