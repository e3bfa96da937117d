#pragma once

#include <QWidget>

class DoubleSpinBox;
class MolvraLabel;
class TreatmentPlanFB;
struct SingleToothMoveInfo;

// The pace input by movement: millimetres and degrees per stage of the
// current tooth, handed to the block on every change.
class AdjustStepBasedOnValueWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AdjustStepBasedOnValueWidget(QWidget* parent = nullptr);

  void SetCurrentTooth(const SingleToothMoveInfo& info);
  void SetTranslationVolume(double value);
  void SetRotationVolume(double value);
  double GetTranslationVolume() const;
  double GetRotationVolume() const;
  int CurrentTooth() const { return m_currentTooth; }
  DoubleSpinBox* TranslationPace() const { return m_translation; }
  DoubleSpinBox* RotationPace() const { return m_rotation; }

 private slots:
  void ChangeTranslationVolume(double value);
  void ChangeRotationVolume(double value);

 private:
  MolvraLabel* m_translationCaption;
  MolvraLabel* m_rotationCaption;
  DoubleSpinBox* m_translation;
  DoubleSpinBox* m_rotation;
  TreatmentPlanFB* m_treatmentPlanFB;
  int m_currentTooth = 0;
};
