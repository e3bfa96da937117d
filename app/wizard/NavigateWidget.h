#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Navigation bubble of the wizard.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class NavigateWidget : public QWidget {
  Q_OBJECT

 public:
  explicit NavigateWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetPrevStepButtonState(int state) { PanelTrace("NavigateWidget::SetPrevStepButtonState", state); }
  void SetNextStepButtonState(int state) { PanelTrace("NavigateWidget::SetNextStepButtonState", state); }
  void SetPrevStepButtonText(QString text) { PanelTrace("NavigateWidget::SetPrevStepButtonText", text); }
  void SetNextStepButtonText(QString text) { PanelTrace("NavigateWidget::SetNextStepButtonText", text); }
  void SetHintText(QString text) { PanelTrace("NavigateWidget::SetHintText", text); }

 signals:
  void ResizeNavigateWidget();
  void PressedNextStepButton();
  void PressedPrevStepButton();
};
