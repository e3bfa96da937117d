#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Small design-tool palette.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class DesignToolSmallWidget : public QWidget {
  Q_OBJECT

 public:
  explicit DesignToolSmallWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 signals:
  void ShowDesignToolBigWidget(bool show);
};
