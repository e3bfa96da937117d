#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"
#include "core/ToothID.h"

// Movement-amount table window.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class MovementAmountFramelessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit MovementAmountFramelessWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void ShowUpperMovementTable(bool isUpper, int toothId) { PanelTrace("MovementAmountFramelessWidget::ShowUpperMovementTable", isUpper, toothId); }
  void SelectUpperArch(bool isUpper) { PanelTrace("MovementAmountFramelessWidget::SelectUpperArch", isUpper); }

 public slots:
  void onToothStepUpdate(ArchType type, int step) { PanelTrace("MovementAmountFramelessWidget::onToothStepUpdate", type, step); }
  void onTotalStepInit(int upperTotalStep, int lowerTotalStep) { PanelTrace("MovementAmountFramelessWidget::onTotalStepInit", upperTotalStep, lowerTotalStep); }
};
