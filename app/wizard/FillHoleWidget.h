#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Hole-filling panel of the trimming step.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class FillHoleWidget : public QWidget {
  Q_OBJECT

 public:
  explicit FillHoleWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 signals:
  void triggerOnOperateVideoPlay(QString playFileName);
  void autoFillHoleBtnClicked();
};
