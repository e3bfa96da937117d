#pragma once

#include <QString>
#include <QWidget>
#include <map>
#include "PanelTrace.h"
#include "core/ToothID.h"
#include "design/AiAlignSubWidget.h"

// Contact-value sub-panel of AI alignment.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class IPROrGapValueSetting : public QWidget {
  Q_OBJECT

 public:
  explicit IPROrGapValueSetting(QWidget* parent = nullptr) : QWidget(parent) {}
  void GetIPROrGapValues(std::map<int, double>& values) { PanelTrace("IPROrGapValueSetting::GetIPROrGapValues", values); }
  void SetIPROrGapValues(std::map<int, double> values) { PanelTrace("IPROrGapValueSetting::SetIPROrGapValues", values); }
  void SetArchEnabled(ArchType type) { PanelTrace("IPROrGapValueSetting::SetArchEnabled", type); }

 signals:
  void triggerOnCancelSetting(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnCompleteSetting(AI_ALIGN_SUB_WIDGET subWidget);
};
