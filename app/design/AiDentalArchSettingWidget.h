#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"
#include "design/AiAlignSubWidget.h"

// Arch-parameter sub-panel of AI alignment.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class AiDentalArchSettingWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AiDentalArchSettingWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void UpdateParameterInfo() {
    qCInfo(lcPlaceholder, "AiDentalArchSettingWidget::UpdateParameterInfo does nothing yet");
  }

 signals:
  void triggerOnDentalArchSettingQuit(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnMiddleLineAdjustWidgetOpened(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnSetPositionWidgetOpened(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnIPRValueWidgetOpened(AI_ALIGN_SUB_WIDGET subWidget);
};
