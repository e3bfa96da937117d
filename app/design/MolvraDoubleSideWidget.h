#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Two-sided switch panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class MolvraDoubleSideWidget : public QWidget {
  Q_OBJECT

 public:
  explicit MolvraDoubleSideWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetCheckable(bool checkable) { qCInfo(lcPlaceholder, "MolvraDoubleSideWidget::SetCheckable does nothing yet"); }
  void Uncheck() { qCInfo(lcPlaceholder, "MolvraDoubleSideWidget::Uncheck does nothing yet"); }
};
