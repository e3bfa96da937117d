#pragma once

#include <QDialog>
#include <QString>
#include "WorkbenchLog.h"

// Export-kind dialog.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class SchemeExportTypeDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SchemeExportTypeDialog(QWidget* parent = nullptr) : QDialog(parent) {}
  void SetSchemeName(QString name) { qCInfo(lcPlaceholder, "SchemeExportTypeDialog::SetSchemeName does nothing yet"); }
  void SetSchemeDate(QString date) { qCInfo(lcPlaceholder, "SchemeExportTypeDialog::SetSchemeDate does nothing yet"); }

 signals:
  void ShowSchemeExportSTLDialog(QString name, QString date);
  void ShowSchemeExportVideoDialog(QString name, QString date);
};
