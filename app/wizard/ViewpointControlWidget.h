#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"
#include "core/ToothID.h"

// View-point panel of the 3-D view.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class ViewpointControlWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ViewpointControlWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 public slots:
  void SetAllButtonEnable(bool enable) {
    qCInfo(lcPlaceholder, "ViewpointControlWidget::SetAllButtonEnable does nothing yet");
  }
  void SetUpperButtonEnable(bool enable) {
    qCInfo(lcPlaceholder, "ViewpointControlWidget::SetUpperButtonEnable does nothing yet");
  }
  void SetLowerButtonEnable(bool enable) {
    qCInfo(lcPlaceholder, "ViewpointControlWidget::SetLowerButtonEnable does nothing yet");
  }

 signals:
  void UpdateScreen();
  void UpdateArchVisible(ArchType type);
};
