#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"
#include "design/AiAlignSubWidget.h"

// AI alignment panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class NewAiAlignWidget : public QWidget {
  Q_OBJECT

 public:
  explicit NewAiAlignWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void ResetArchTypeSelection() { qCInfo(lcPlaceholder, "NewAiAlignWidget::ResetArchTypeSelection does nothing yet"); }
  void ResetDentalArchLockers() { qCInfo(lcPlaceholder, "NewAiAlignWidget::ResetDentalArchLockers does nothing yet"); }

 signals:
  void tirggerOnDentalArchSettingWidgetOpen(AI_ALIGN_SUB_WIDGET subWidget);
  void tirggerOnIPRSettingWidgetOpen(AI_ALIGN_SUB_WIDGET subWidget);
};
