#pragma once

#include <QDialog>
#include <QString>
#include <QVariantMap>
#include "PanelTrace.h"

// Video export dialog.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class SchemeExportVideoDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SchemeExportVideoDialog(QWidget* parent = nullptr) : QDialog(parent) {}
  void InitExportParams() { PanelTrace("SchemeExportVideoDialog::InitExportParams"); }

 signals:
  void triggerOnExplorVideo(QVariantMap exportParams);
};
