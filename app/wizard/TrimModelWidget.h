#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Cutting-line panel of the trimming step.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class TrimModelWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TrimModelWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 signals:
  void triggerOnOperateVideoPlay(QString playFileName);
  void triggerDisplayResultStatus(int status);
  void triggerAutoCalCuttingLine();
  void triggerDrawCuttingLine();
  void triggerConfirmToCrop();
};
