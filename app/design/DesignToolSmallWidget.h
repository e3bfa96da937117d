#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Small design-tool palette.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class DesignToolSmallWidget : public QWidget {
  Q_OBJECT

 public:
  explicit DesignToolSmallWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 signals:
  void ShowDesignToolBigWidget(bool show);
};
