#pragma once

#include "wizard/AbstractStateView.h"

// The numbering step of one jaw (views 3 and 8): seed points per tooth. The
// upper jaw's step cannot be left before its seed picking is finished.
class MarkFDIStateView : public JawStateView {
  Q_OBJECT

 public:
  MarkFDIStateView(StateViewSwitcher* views, FunctionBlockManager* manager, int id, bool isUpper);
  void OnPrevStep() override;
  QString GetTipText() override;
  QString GetNextStepText() override;
  bool OnEnter() override;
  bool OnLeave() override;
  void OnShow() override;
  void OnHide() override;

 signals:
  void ShowAutoMarkFDIWidget(bool show, bool isUpper);
  void ShowManualMarkFDIWidget(bool show, bool isUpper);
  void SetAllViewpointButtonEnabel(bool enable);
  void SetViewpointUpperButtonEnabel(bool enable);
  void SetViewpointLowerButtonEnabel(bool enable);
};
