#pragma once

#include <QString>
#include <QWidget>
#include <map>
#include "WorkbenchLog.h"
#include "core/ToothID.h"
#include "design/AiAlignSubWidget.h"

// Contact-value sub-panel of AI alignment.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class IPROrGapValueSetting : public QWidget {
  Q_OBJECT

 public:
  explicit IPROrGapValueSetting(QWidget* parent = nullptr) : QWidget(parent) {}
  void GetIPROrGapValues(std::map<int, double>& values) {
    qCInfo(lcPlaceholder, "IPROrGapValueSetting::GetIPROrGapValues does nothing yet");
  }
  void SetIPROrGapValues(std::map<int, double> values) {
    qCInfo(lcPlaceholder, "IPROrGapValueSetting::SetIPROrGapValues does nothing yet");
  }
  void SetArchEnabled(ArchType type) { qCInfo(lcPlaceholder, "IPROrGapValueSetting::SetArchEnabled does nothing yet"); }

 signals:
  void triggerOnCancelSetting(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnCompleteSetting(AI_ALIGN_SUB_WIDGET subWidget);
};
