#pragma once

#include <QDialog>

#include "plan/AutoTreatmentPlanType.h"

class QPushButton;

// The popup of five buttons choosing how a jaw's new plan is made: one of
// the four automatic types or the default plan. It knows neither the jaw
// nor the plan; the playback strip that asked builds it.
class SchemeSelectionDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SchemeSelectionDialog(QWidget* parent = nullptr);

  QPushButton* Button(int row) const;

 signals:
  void CreateDefaultScheme();
  void AutoGenerateScheme(AutoTreatmentPlanType type);

 public slots:
  void ClickDistancingBtn();
  void ClickNotDistancingBtn();
  void ClickExtractionBtn();
  void ClickMExtractionBtn();
  void ClickDefaultBtn();

 private:
  void ChooseAutomatic(AutoTreatmentPlanType type);

  QPushButton* m_buttons[5] = {};
};
