#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Tooth-state panel shown when segmentation is finished.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class FinishSplittingToothWidget : public QWidget {
  Q_OBJECT

 public:
  explicit FinishSplittingToothWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void UpdateToothStates() { qCInfo(lcPlaceholder, "FinishSplittingToothWidget::UpdateToothStates does nothing yet"); }
};
