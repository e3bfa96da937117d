#pragma once

#include "wizard/AbstractStateView.h"

// The numbering step of one jaw (views 3 and 8): seed points per tooth. The
// upper jaw's step cannot be left before its seed picking is finished.
class MarkFDIStateView : public AbstractStateView {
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
  int GetTitleColumn() override { return 0; }

 signals:
  void ShowAutoMarkFDIWidget(bool show, bool isUpper);
  void ShowManualMarkFDIWidget(bool show, bool isUpper);
  void SetAllViewpointButtonEnabel(bool enable);
  void SetViewpointUpperButtonEnabel(bool enable);
  void SetViewpointLowerButtonEnabel(bool enable);

 protected:
  MarkFDIStateView(StateViewManager* views, FunctionBlockManager* manager, int id, bool isUpper);

  bool m_isUpper;
};
