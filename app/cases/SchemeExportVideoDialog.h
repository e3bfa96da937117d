#pragma once

#include <QDialog>
#include <QString>
#include <QVariantMap>
#include "WorkbenchLog.h"

// Video export dialog.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class SchemeExportVideoDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SchemeExportVideoDialog(QWidget* parent = nullptr) : QDialog(parent) {}
  void InitExportParams() { qCInfo(lcPlaceholder, "SchemeExportVideoDialog::InitExportParams does nothing yet"); }

 signals:
  void triggerOnExplorVideo(QVariantMap exportParams);
};
