#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"
#include "design/AiAlignSubWidget.h"

// AI alignment panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class NewAiAlignWidget : public QWidget {
  Q_OBJECT

 public:
  explicit NewAiAlignWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void ResetArchTypeSelection() { PanelTrace("NewAiAlignWidget::ResetArchTypeSelection"); }
  void ResetDentalArchLockers() { PanelTrace("NewAiAlignWidget::ResetDentalArchLockers"); }

 signals:
  void tirggerOnDentalArchSettingWidgetOpen(AI_ALIGN_SUB_WIDGET subWidget);
  void tirggerOnIPRSettingWidgetOpen(AI_ALIGN_SUB_WIDGET subWidget);
};
