#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"
#include "design/AiAlignSubWidget.h"

// Midline sub-panel of AI alignment.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class AiDentalArchAdjustWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AiDentalArchAdjustWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  int GetMidLineAdjustType() {
    qCInfo(lcPlaceholder, "AiDentalArchAdjustWidget::GetMidLineAdjustType does nothing yet");
    return 0;
  }

 signals:
  void triggerOnCancelSetting(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnCompleteSetting(AI_ALIGN_SUB_WIDGET subWidget);
};
