#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"
#include "design/AiAlignSubWidget.h"

// Overbite and overjet sub-panel of AI alignment.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class CoveringPositionWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CoveringPositionWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetOverbiteOverjet(double overbite, double overjet) { PanelTrace("CoveringPositionWidget::SetOverbiteOverjet", overbite, overjet); }

 signals:
  void triggerOnCancelSetting(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnCompleteSetting(AI_ALIGN_SUB_WIDGET subWidget);
};
