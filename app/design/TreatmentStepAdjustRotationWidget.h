#pragma once

#include "design/AdjustWidgetWithSpinBoxAndLineEdit.h"

class TreatmentPlanFB;
struct SingleToothMoveInfo;

// The node's rotation rows (rotation, torque, tip): on the left the move since the previous node
// (a typed value is a change from it), in the middle the current total (a
// typed value is the new total), on the right the plan's target.
class TreatmentStepAdjustRotationWidget : public AdjustWidgetWithSpinBoxAndLineEdit {
  Q_OBJECT

 public:
  explicit TreatmentStepAdjustRotationWidget(QWidget* parent = nullptr);

  void SetCurrentTooth(const SingleToothMoveInfo& info);
  int CurrentTooth() const { return m_currentTooth; }

 protected slots:
  void FirstSpinBoxTextChanged(QString text) override;
  void SecondSpinBoxTextChanged(QString text) override;
  void ThirdSpinBoxTextChanged(QString text) override;

 protected:
  void FourthSpinBoxTextChanged(QString text) override;
  void FifthSpinBoxTextChanged(QString text) override;
  void SixthSpinBoxTextChanged(QString text) override;

 private:
  void Move(int type, const QString& text, bool fromPreviousNode);

  TreatmentPlanFB* m_treatmentPlanFB;
  int m_currentTooth = 0;
};
