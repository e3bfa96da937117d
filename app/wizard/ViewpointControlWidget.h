#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"
#include "core/ToothID.h"

// View-point panel of the 3-D view.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class ViewpointControlWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ViewpointControlWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 public slots:
  void SetAllButtonEnable(bool enable) { PanelTrace("ViewpointControlWidget::SetAllButtonEnable", enable); }
  void SetUpperButtonEnable(bool enable) { PanelTrace("ViewpointControlWidget::SetUpperButtonEnable", enable); }
  void SetLowerButtonEnable(bool enable) { PanelTrace("ViewpointControlWidget::SetLowerButtonEnable", enable); }

 signals:
  void UpdateScreen();
  void UpdateArchVisible(ArchType type);
};
