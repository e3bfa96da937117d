#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Step-design panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class TreatmentStepWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TreatmentStepWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 public slots:
  void SendSelectedNode(bool isUpper, int index, int step) { PanelTrace("TreatmentStepWidget::SendSelectedNode", isUpper, index, step); }
  void SendIsUpper(bool isUpper) { PanelTrace("TreatmentStepWidget::SendIsUpper", isUpper); }
  void SendStep(int step) { PanelTrace("TreatmentStepWidget::SendStep", step); }

 signals:
  void RecaculateNode(bool isUpper, int step);
  void ShowStepAdjustWidget(bool show);
};
