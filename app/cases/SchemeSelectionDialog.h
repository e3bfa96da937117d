#pragma once

#include <QDialog>
#include <QString>
#include "WorkbenchLog.h"
#include "plan/AutoTreatmentPlanType.h"

// Dialog choosing how a plan is created.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class SchemeSelectionDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SchemeSelectionDialog(QWidget* parent = nullptr) : QDialog(parent) {}

 signals:
  void CreateDefaultScheme();
  void AutoGenerateScheme(AutoTreatmentPlanType type);
};
