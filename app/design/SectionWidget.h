#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Tooth-profile section panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class SectionWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SectionWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void UpdateSliderMaximum() { PanelTrace("SectionWidget::UpdateSliderMaximum"); }
  void UpdateSliderValue() { PanelTrace("SectionWidget::UpdateSliderValue"); }
  void UpdateWindowWidth() { PanelTrace("SectionWidget::UpdateWindowWidth"); }
  void UpdateRightWidthPercent() { PanelTrace("SectionWidget::UpdateRightWidthPercent"); }
};
