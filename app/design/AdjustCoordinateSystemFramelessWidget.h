#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Tooth-coordinate adjustment window.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class AdjustCoordinateSystemFramelessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AdjustCoordinateSystemFramelessWidget(QWidget* parent = nullptr) : QWidget(parent) {}
};
