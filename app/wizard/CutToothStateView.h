#pragma once

#include "wizard/AbstractStateView.h"

// The segmentation step of one jaw (views 4 and 9): cutting lines from the
// seeds. Refuses the entry when the segmentation block cannot step there.
class CutToothStateView : public AbstractStateView {
  Q_OBJECT

 public:
  void OnNextStep() override;
  void OnPrevStep() override;
  QString GetTipText() override;
  QString GetPrevStepText() override;
  QString GetNextStepText() override;
  bool OnEnter() override;
  bool OnLeave() override { return true; }
  void OnShow() override;
  void OnHide() override;
  int GetPrevButtonStyle() override { return 1; }
  int GetNextButtonStyle() override { return 2; }
  int GetTitleRow() override { return m_isUpper ? 1 : 2; }
  int GetTitleColumn() override { return 1; }

 signals:
  void ShowCutToothWidget(bool show, bool isUpper);
  void SetAllViewpointButtonEnabel(bool enable);
  void SetViewpointUpperButtonEnabel(bool enable);
  void SetViewpointLowerButtonEnabel(bool enable);

 protected:
  CutToothStateView(StateViewManager* views, FunctionBlockManager* manager, int id, bool isUpper);

  bool m_isUpper;
};
