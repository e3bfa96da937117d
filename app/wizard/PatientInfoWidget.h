#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Large patient panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class PatientInfoWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PatientInfoWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void UpdatePatientInfo() { PanelTrace("PatientInfoWidget::UpdatePatientInfo"); }
  void CloseSubWindows() { PanelTrace("PatientInfoWidget::CloseSubWindows"); }

 signals:
  void MouseLeave();
};
