#pragma once

#include <QDialog>
#include <QString>
#include "PanelTrace.h"

// Export-kind dialog.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class SchemeExportTypeDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SchemeExportTypeDialog(QWidget* parent = nullptr) : QDialog(parent) {}
  void SetSchemeName(QString name) { PanelTrace("SchemeExportTypeDialog::SetSchemeName", name); }
  void SetSchemeDate(QString date) { PanelTrace("SchemeExportTypeDialog::SetSchemeDate", date); }

 signals:
  void ShowSchemeExportSTLDialog(QString name, QString date);
  void ShowSchemeExportVideoDialog(QString name, QString date);
};
