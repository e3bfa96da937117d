#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"
#include "design/MolvraDoubleSideWidget.h"

// Comparison-overlay panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class OverlayWidget : public MolvraDoubleSideWidget {
  Q_OBJECT

 public:
  explicit OverlayWidget(QWidget* parent = nullptr) : MolvraDoubleSideWidget(parent) {}
};
