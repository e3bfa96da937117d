#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Bolton window.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class BoltonFramelessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit BoltonFramelessWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void UpdateBoltonInfo() { qCInfo(lcPlaceholder, "BoltonFramelessWidget::UpdateBoltonInfo does nothing yet"); }
};
