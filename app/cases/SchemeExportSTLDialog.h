#pragma once

#include <QDialog>
#include <QString>
#include "WorkbenchLog.h"

// Print-model export dialog.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class SchemeExportSTLDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SchemeExportSTLDialog(QWidget* parent = nullptr) : QDialog(parent) {}
  void SetPatientNumber(QString number) {
    qCInfo(lcPlaceholder, "SchemeExportSTLDialog::SetPatientNumber does nothing yet");
  }
  void SetStepRange(int upperFirst, int upperLast, int lowerFirst, int lowerLast) {
    qCInfo(lcPlaceholder, "SchemeExportSTLDialog::SetStepRange does nothing yet");
  }
};
