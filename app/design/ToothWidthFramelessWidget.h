#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Tooth-width window.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class ToothWidthFramelessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ToothWidthFramelessWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void UpdateToothWidth() { qCInfo(lcPlaceholder, "ToothWidthFramelessWidget::UpdateToothWidth does nothing yet"); }
};
