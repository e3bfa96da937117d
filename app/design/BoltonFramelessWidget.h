#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Bolton window.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class BoltonFramelessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit BoltonFramelessWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void UpdateBoltonInfo() { PanelTrace("BoltonFramelessWidget::UpdateBoltonInfo"); }
};
