#pragma once

#include <array>

#include "design/AdjustWidgetWithSpinBoxAndLineEdit.h"

class TreatmentPlanFB;
struct SingleToothMoveInfo;

// The node's translation or rotation rows: on the left the move since the
// previous node (a typed value is a change from it), in the middle the
// current total (a typed value is the new total), on the right the plan's
// target.
class TreatmentStepAdjustWidget : public AdjustWidgetWithSpinBoxAndLineEdit {
  Q_OBJECT

 public:
  enum class Rows { kTranslation, kRotation };

  TreatmentStepAdjustWidget(Rows rows, QWidget* parent);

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
  // The move of the row (0 to 2) to the typed text.
  void Move(int row, const QString& text, bool fromPreviousNode);

  Rows m_rows;
  // The rows' move types, top to bottom.
  std::array<int, 3> m_moveTypes;
  TreatmentPlanFB* m_treatmentPlanFB;
  int m_currentTooth = 0;
};

// Mesial, buccal and extrusion: a signed text covers both directions.
class TreatmentStepAdjustTranslationWidget : public TreatmentStepAdjustWidget {
  Q_OBJECT

 public:
  explicit TreatmentStepAdjustTranslationWidget(QWidget* parent = nullptr)
      : TreatmentStepAdjustWidget(Rows::kTranslation, parent) {}
};

// Rotation, torque and tip.
class TreatmentStepAdjustRotationWidget : public TreatmentStepAdjustWidget {
  Q_OBJECT

 public:
  explicit TreatmentStepAdjustRotationWidget(QWidget* parent = nullptr)
      : TreatmentStepAdjustWidget(Rows::kRotation, parent) {}
};
