#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Saved-target window.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class SaveTargetFramelessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SaveTargetFramelessWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void UpdateTargetList() { PanelTrace("SaveTargetFramelessWidget::UpdateTargetList"); }
};
