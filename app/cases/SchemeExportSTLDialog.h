#pragma once

#include <QDialog>
#include <QString>
#include "PanelTrace.h"

// Print-model export dialog.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class SchemeExportSTLDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SchemeExportSTLDialog(QWidget* parent = nullptr) : QDialog(parent) {}
  void SetPatientNumber(QString number) { PanelTrace("SchemeExportSTLDialog::SetPatientNumber", number); }
  void SetStepRange(int upperFirst, int upperLast, int lowerFirst, int lowerLast) { PanelTrace("SchemeExportSTLDialog::SetStepRange", upperFirst, upperLast, lowerFirst, lowerLast); }
};
