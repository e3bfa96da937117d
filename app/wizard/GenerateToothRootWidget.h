#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Virtual-root panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class GenerateToothRootWidget : public QWidget {
  Q_OBJECT

 public:
  explicit GenerateToothRootWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetIsUpper(bool isUpper) { PanelTrace("GenerateToothRootWidget::SetIsUpper", isUpper); }

 signals:
  void triggerOnOperateVideoPlay(QString playFileName);
};
