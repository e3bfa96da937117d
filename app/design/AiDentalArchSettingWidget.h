#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"
#include "design/AiAlignSubWidget.h"

// Arch-parameter sub-panel of AI alignment.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class AiDentalArchSettingWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AiDentalArchSettingWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void UpdateParameterInfo() { PanelTrace("AiDentalArchSettingWidget::UpdateParameterInfo"); }

 signals:
  void triggerOnDentalArchSettingQuit(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnMiddleLineAdjustWidgetOpened(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnSetPositionWidgetOpened(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnIPRValueWidgetOpened(AI_ALIGN_SUB_WIDGET subWidget);
};
