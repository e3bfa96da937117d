#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Tooth-state panel shown when segmentation is finished.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class FinishSplittingToothWidget : public QWidget {
  Q_OBJECT

 public:
  explicit FinishSplittingToothWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void UpdateToothStates() { PanelTrace("FinishSplittingToothWidget::UpdateToothStates"); }
};
