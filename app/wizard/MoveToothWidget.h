#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Tooth-move panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class MoveToothWidget : public QWidget {
  Q_OBJECT

 public:
  explicit MoveToothWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 signals:
  void UpdateMovementTable(int toothId);
};
