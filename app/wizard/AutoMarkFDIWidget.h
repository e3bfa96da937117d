#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Automatic tooth-numbering panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class AutoMarkFDIWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AutoMarkFDIWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetIsUpper(bool isUpper) { qCInfo(lcPlaceholder, "AutoMarkFDIWidget::SetIsUpper does nothing yet"); }

 signals:
  void ShowManualMarkFDIWidget(bool show, bool isUpper);
};
