#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"
#include "design/AiAlignSubWidget.h"

// IPR and gap policy sub-panel of AI alignment.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class IPRSettingWidget : public QWidget {
  Q_OBJECT

 public:
  explicit IPRSettingWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void ApplyMovementOption() { qCInfo(lcPlaceholder, "IPRSettingWidget::ApplyMovementOption does nothing yet"); }

 signals:
  void triggerOnCancelSetting(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnCompleteSetting(AI_ALIGN_SUB_WIDGET subWidget);
};
