#pragma once

#include "wizard/AbstractStateView.h"

// Step 14: the entry to the design stage, where the wizard ends. Entering it
// shades teeth and gum and shows the design palettes.
class AlignToothStateView : public AbstractStateView {
  Q_OBJECT

 public:
  AlignToothStateView(StateViewSwitcher* views, FunctionBlockManager* manager);

  void OnNextStep() override {}
  void OnPrevStep() override {}
  QString GetTipText() override { return QString(); }
  QString GetPrevStepText() override { return QString(); }
  QString GetNextStepText() override { return QString(); }
  bool OnEnter() override;
  void OnShow() override;

 signals:
  void ShowNavigateWidget(bool show);
  void ShowAlignTeethTool();
  void SetAllViewpointButtonEnabel(bool enable);
};
