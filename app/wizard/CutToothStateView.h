#pragma once

#include "wizard/AbstractStateView.h"

// The segmentation step of one jaw (views 4 and 9): cutting lines from the
// seeds. Refuses the entry when the segmentation block cannot step there.
class CutToothStateView : public JawStateView {
  Q_OBJECT

 public:
  CutToothStateView(StateViewSwitcher* views, FunctionBlockManager* manager, int id, bool isUpper);
  QString GetTipText() override;
  QString GetNextStepText() override;
  bool OnEnter() override;
  void OnShow() override;
  void OnHide() override;

 signals:
  void ShowCutToothWidget(bool show, bool isUpper);
  void SetAllViewpointButtonEnabel(bool enable);
  void SetViewpointUpperButtonEnabel(bool enable);
  void SetViewpointLowerButtonEnabel(bool enable);
};
