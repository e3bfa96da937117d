#pragma once

#include "design/AdjustWidgetWithSpinBox.h"

class MoveToothFB;
struct SingleToothMoveInfo;

// The move-tooth panel's angle rows: rotation, torque and tip, each set to the
// value an arrow or Enter passes on. The tooth survives ClearValues.
class AdjustRotationWidget : public AdjustWidgetWithSpinBox {
  Q_OBJECT

 public:
  explicit AdjustRotationWidget(QWidget* parent = nullptr);

  void SetCurrentTooth(const SingleToothMoveInfo& info);
  int CurrentTooth() const { return m_currentTooth; }

 public slots:
  // The arrow step of the three rows.
  void onSpingStepChange(double spingStep);

 protected slots:
  void FirstSpinBoxTextChanged(QString text) override;
  void SecondSpinBoxTextChanged(QString text) override;
  void ThirdSpinBoxTextChanged(QString text) override;

 private:
  void Rotate(int type, const QString& text);

  MoveToothFB* m_moveToothFB;
  int m_currentTooth = 0;
};
