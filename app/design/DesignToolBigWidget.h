#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Large design-tool palette.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class DesignToolBigWidget : public QWidget {
  Q_OBJECT

 public:
  explicit DesignToolBigWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 signals:
  void ShowDesignToolSmallWidget(bool show);
};
