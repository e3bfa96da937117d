#pragma once

#include "wizard/AbstractStateView.h"

// Step 13: the end of segmentation. Leaving it forward saves the case and
// the initial gum meshes and opens the design stage's blocks.
class FinishSplittingToothStateView : public AbstractStateView {
  Q_OBJECT

 public:
  static constexpr const char* kUpperGumFile = "Initial_upper_gum.ctm";
  static constexpr const char* kLowerGumFile = "Initial_lower_gum.ctm";

  FinishSplittingToothStateView(StateViewSwitcher* views, FunctionBlockManager* manager);

  // Then the implant teeth are greyed, whether or not the switch went through.
  void OnNextStep() override;
  void OnPrevStep() override;
  QString GetTipText() override;
  QString GetNextStepText() override;
  bool OnEnter() override;
  bool OnLeave() override;
  void OnShow() override;
  void OnHide() override;

 signals:
  void ShowFinishSplittingToothWidget(bool show);
  void SetAllViewpointButtonEnabel(bool enable);
  void SetViewpointUpperButtonEnabel(bool enable);
  void SetViewpointLowerButtonEnabel(bool enable);

 private:
  void FinishSegmentation();
};
