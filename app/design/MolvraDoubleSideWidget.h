#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Two-sided switch panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class MolvraDoubleSideWidget : public QWidget {
  Q_OBJECT

 public:
  explicit MolvraDoubleSideWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetCheckable(bool checkable) { PanelTrace("MolvraDoubleSideWidget::SetCheckable", checkable); }
  void Uncheck() { PanelTrace("MolvraDoubleSideWidget::Uncheck"); }
};
