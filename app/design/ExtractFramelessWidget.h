#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"
#include "core/MouthObject.h"

// Tooth-extraction window.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class ExtractFramelessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ExtractFramelessWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void UpdateToothStates(TeethInfoForPullout states) { PanelTrace("ExtractFramelessWidget::UpdateToothStates", static_cast<int>(states.size())); }
};
