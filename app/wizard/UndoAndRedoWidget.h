#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Undo, redo and initialise bar.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class UndoAndRedoWidget : public QWidget {
  Q_OBJECT

 public:
  explicit UndoAndRedoWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetInitializeButtonVisible(bool visible) { PanelTrace("UndoAndRedoWidget::SetInitializeButtonVisible", visible); }
};
