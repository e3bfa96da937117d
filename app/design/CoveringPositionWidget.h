#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"
#include "design/AiAlignSubWidget.h"

// Overbite and overjet sub-panel of AI alignment.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class CoveringPositionWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CoveringPositionWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetOverbiteOverjet(double overbite, double overjet) {
    qCInfo(lcPlaceholder, "CoveringPositionWidget::SetOverbiteOverjet does nothing yet");
  }

 signals:
  void triggerOnCancelSetting(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnCompleteSetting(AI_ALIGN_SUB_WIDGET subWidget);
};
