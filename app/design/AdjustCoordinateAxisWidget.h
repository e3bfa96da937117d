#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Hint panel of the coordinate step.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class AdjustCoordinateAxisWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AdjustCoordinateAxisWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 signals:
  void triggerOnOperateVideoPlay(QString playFileName);
};
