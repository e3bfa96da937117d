#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Boundary-editing panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class CutToothWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CutToothWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetIsUpper(bool isUpper) { PanelTrace("CutToothWidget::SetIsUpper", isUpper); }
  void ResetDragRange() { PanelTrace("CutToothWidget::ResetDragRange"); }

 signals:
  void triggerOnOperateVideoPlay(QString playFileName);
};
