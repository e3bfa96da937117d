#pragma once

#include <QWidget>

class MolvraLabel;
class SpinBox;
class TreatmentPlanFB;
struct SingleToothMoveInfo;

// The pace input "total step": the node's stage count, counted from the
// previous node.
class AdjustStepBasedOnStepWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AdjustStepBasedOnStepWidget(QWidget* parent = nullptr);

  // Asks the block for its reference step (message 14 answers) before the
  // tooth is taken; a negative tooth number changes nothing.
  void SetCurrentTooth(const SingleToothMoveInfo& info);
  void SetTotalStep(int step);
  int CurrentTooth() const { return m_currentTooth; }
  SpinBox* TotalStep() const { return m_totalStep; }

 private:
  MolvraLabel* m_caption;
  SpinBox* m_totalStep;
  TreatmentPlanFB* m_treatmentPlanFB;
  int m_currentTooth = 0;
};
