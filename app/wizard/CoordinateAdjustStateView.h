#pragma once

#include "wizard/AbstractStateView.h"

// Step 1: the coordinate system of the case (orientation block).
class CoordinateAdjustStateView : public AbstractStateView {
  Q_OBJECT

 public:
  CoordinateAdjustStateView(StateViewSwitcher* views, FunctionBlockManager* manager);

  void OnNextStep() override;
  // Arms the orientation block's one-click fitting; no switch.
  void OnPrevStep() override;
  QString GetTipText() override;
  QString GetPrevStepText() override;
  QString GetNextStepText() override;
  bool OnEnter() override;
  bool OnLeave() override;
  // The bar and the axis hint only for a user with the separation right.
  void OnShow() override;
  void OnHide() override;

 signals:
  void ShowCoordinateAjustWidget(bool show);
  void ShowNavigateWidget(bool show);
  void SetAllViewpointButtonEnabel(bool enable);
};
