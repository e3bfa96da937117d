#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"
#include "design/MolvraDoubleSideWidget.h"

// Comparison-overlay panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class OverlayWidget : public MolvraDoubleSideWidget {
  Q_OBJECT

 public:
  explicit OverlayWidget(QWidget* parent = nullptr) : MolvraDoubleSideWidget(parent) {}
};
