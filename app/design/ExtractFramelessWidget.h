#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"
#include "core/MouthObject.h"

// Tooth-extraction window.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class ExtractFramelessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ExtractFramelessWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void UpdateToothStates(TeethInfoForPullout states) {
    qCInfo(lcPlaceholder, "ExtractFramelessWidget::UpdateToothStates does nothing yet");
  }
};
