#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Eruption-cap panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class TeethCuteHatWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TeethCuteHatWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void UpdateCuteHatButtons() { PanelTrace("TeethCuteHatWidget::UpdateCuteHatButtons"); }
};
