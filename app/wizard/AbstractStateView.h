#pragma once

#include <QString>

#include "WorkbenchLog.h"

// One view of the preparation wizard (ids 1 to 14; 13 = segmentation
// finished). Placeholder: only what the workbench window reads; the views'
// texts, buttons and steps come with the wizard.
class AbstractStateView {
 public:
  explicit AbstractStateView(int id) : id_(id) {}
  virtual ~AbstractStateView() = default;

  int GetId() const { return id_; }
  virtual int GetPrevButtonStyle() { return 0; }
  virtual int GetNextButtonStyle() { return 0; }
  virtual QString GetPrevStepText() { return QString(); }
  virtual QString GetNextStepText() { return QString(); }
  virtual QString GetTipText() { return QString(); }
  virtual int GetTitleRow() { return 0; }
  virtual int GetTitleColumn() { return 0; }
  virtual void OnNextStep() { qCInfo(lcPlaceholder, "AbstractStateView::OnNextStep does nothing yet"); }
  virtual void OnPrevStep() { qCInfo(lcPlaceholder, "AbstractStateView::OnPrevStep does nothing yet"); }

 private:
  int id_;
};
