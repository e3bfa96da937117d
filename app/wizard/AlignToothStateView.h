#pragma once

#include "wizard/AbstractStateView.h"

// Step 14: the entry to the design stage, where the wizard ends. Entering it
// shades teeth and gum and shows the design palettes.
class AlignToothStateView : public AbstractStateView {
  Q_OBJECT

 public:
  AlignToothStateView(StateViewManager* views, FunctionBlockManager* manager);

  void OnNextStep() override {}
  void OnPrevStep() override {}
  QString GetTipText() override { return QString(); }
  QString GetPrevStepText() override { return QString(); }
  QString GetNextStepText() override { return QString(); }
  bool OnEnter() override;
  bool OnLeave() override { return true; }
  void OnShow() override;
  void OnHide() override {}
  int GetPrevButtonStyle() override { return 1; }
  int GetNextButtonStyle() override { return 0; }
  int GetTitleRow() override { return -1; }
  int GetTitleColumn() override { return -1; }

 signals:
  void ShowNavigateWidget(bool show);
  void ShowAlignTeethTool();
  void SetAllViewpointButtonEnabel(bool enable);
};
