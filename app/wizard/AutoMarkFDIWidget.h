#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Automatic tooth-numbering panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class AutoMarkFDIWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AutoMarkFDIWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetIsUpper(bool isUpper) { PanelTrace("AutoMarkFDIWidget::SetIsUpper", isUpper); }

 signals:
  void ShowManualMarkFDIWidget(bool show, bool isUpper);
};
