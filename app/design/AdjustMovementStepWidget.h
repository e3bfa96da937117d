#pragma once

#include "design/AdjustWidgetWithSpinBox.h"

class MoveToothFB;

// The tooth block's rotation and translation steps (the transparency row is
// never shown). A new rotation step is announced for the angle rows' arrows.
class AdjustMovementStepWidget : public AdjustWidgetWithSpinBox {
  Q_OBJECT

 public:
  explicit AdjustMovementStepWidget(QWidget* parent = nullptr);

 signals:
  void triggerSpingStepChange(double spingStep);

 protected slots:
  void FirstSpinBoxTextChanged(QString text) override;
  void SecondSpinBoxTextChanged(QString text) override;
  void ThirdSpinBoxTextChanged(QString text) override;

 private:
  MoveToothFB* m_moveToothFB;
};
