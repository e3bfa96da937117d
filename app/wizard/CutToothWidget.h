#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Boundary-editing panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class CutToothWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CutToothWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetIsUpper(bool isUpper) { qCInfo(lcPlaceholder, "CutToothWidget::SetIsUpper does nothing yet"); }
  void ResetDragRange() { qCInfo(lcPlaceholder, "CutToothWidget::ResetDragRange does nothing yet"); }

 signals:
  void triggerOnOperateVideoPlay(QString playFileName);
};
