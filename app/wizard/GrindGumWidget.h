#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"
#include "prepare/PolishingType.h"

// Polishing panel of the trimming step.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class GrindGumWidget : public QWidget {
  Q_OBJECT

 public:
  explicit GrindGumWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 signals:
  void triggerOnOperateVideoPlay(QString playFileName);
  void smoothnessControled(PolishingType type);
  void grindSizeChanged(int size);
  void grindPowerChanged(int strength);
};
