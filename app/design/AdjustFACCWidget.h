#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"
#include "core/ToothID.h"

// FACC adjustment panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class AdjustFACCWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AdjustFACCWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetIsUpper(bool isUpper) { PanelTrace("AdjustFACCWidget::SetIsUpper", isUpper); }
  void SetArchType(ArchType type) { PanelTrace("AdjustFACCWidget::SetArchType", type); }

 signals:
  void triggerOnOperateVideoPlay(QString playFileName);
};
