#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"
#include "design/AiAlignSubWidget.h"

// Midline sub-panel of AI alignment.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class AiDentalArchAdjustWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AiDentalArchAdjustWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  int GetMidLineAdjustType() { PanelTrace("AiDentalArchAdjustWidget::GetMidLineAdjustType"); return 0; }

 signals:
  void triggerOnCancelSetting(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnCompleteSetting(AI_ALIGN_SUB_WIDGET subWidget);
};
