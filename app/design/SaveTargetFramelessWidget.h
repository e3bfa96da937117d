#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Saved-target window.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class SaveTargetFramelessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SaveTargetFramelessWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void UpdateTargetList() { qCInfo(lcPlaceholder, "SaveTargetFramelessWidget::UpdateTargetList does nothing yet"); }
};
