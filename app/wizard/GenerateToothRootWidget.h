#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Virtual-root panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class GenerateToothRootWidget : public QWidget {
  Q_OBJECT

 public:
  explicit GenerateToothRootWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetIsUpper(bool isUpper) { qCInfo(lcPlaceholder, "GenerateToothRootWidget::SetIsUpper does nothing yet"); }

 signals:
  void triggerOnOperateVideoPlay(QString playFileName);
};
