#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Tooth-coordinate adjustment window.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class AdjustCoordinateSystemFramelessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AdjustCoordinateSystemFramelessWidget(QWidget* parent = nullptr) : QWidget(parent) {}
};
