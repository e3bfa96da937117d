#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Step-design panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class TreatmentStepWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TreatmentStepWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 public slots:
  void SendSelectedNode(bool isUpper, int index, int step) {
    qCInfo(lcPlaceholder, "TreatmentStepWidget::SendSelectedNode does nothing yet");
  }
  void SendIsUpper(bool isUpper) { qCInfo(lcPlaceholder, "TreatmentStepWidget::SendIsUpper does nothing yet"); }
  void SendStep(int step) { qCInfo(lcPlaceholder, "TreatmentStepWidget::SendStep does nothing yet"); }

 signals:
  void RecaculateNode(bool isUpper, int step);
  void ShowStepAdjustWidget(bool show);
};
