#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Tooth-width window.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class ToothWidthFramelessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ToothWidthFramelessWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void UpdateToothWidth() { PanelTrace("ToothWidthFramelessWidget::UpdateToothWidth"); }
};
