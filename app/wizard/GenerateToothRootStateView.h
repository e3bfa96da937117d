#pragma once

#include "wizard/AbstractStateView.h"

// The root step of one jaw (views 7 and 12): leaving forward confirms the
// jaw's virtual roots; leaving the lower jaw's step forward also opens the AI
// block and shows the case's jaws from the front.
class GenerateToothRootStateView : public AbstractStateView {
  Q_OBJECT

 public:
  void OnNextStep() override;
  void OnPrevStep() override;
  QString GetTipText() override;
  QString GetPrevStepText() override;
  QString GetNextStepText() override;
  bool OnEnter() override;
  bool OnLeave() override;
  void OnShow() override;
  void OnHide() override;
  int GetPrevButtonStyle() override { return 1; }
  int GetNextButtonStyle() override { return 0; }
  int GetTitleRow() override { return m_isUpper ? 1 : 2; }
  int GetTitleColumn() override { return 2; }

 signals:
  void ShowGenerateToothRootWidget(bool show, bool isUpper);
  void SetAllViewpointButtonEnabel(bool enable);
  void SetViewpointUpperButtonEnabel(bool enable);
  void SetViewpointLowerButtonEnabel(bool enable);

 protected:
  GenerateToothRootStateView(StateViewManager* views, FunctionBlockManager* manager, int id, bool isUpper);

  bool m_isUpper;
};
