#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Undo, redo and initialise bar.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class UndoAndRedoWidget : public QWidget {
  Q_OBJECT

 public:
  explicit UndoAndRedoWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetInitializeButtonVisible(bool visible) {
    qCInfo(lcPlaceholder, "UndoAndRedoWidget: the initialise button comes with the undo work");
    m_initializeButtonVisible = visible;
  }
  bool IsInitializeButtonVisible() const { return m_initializeButtonVisible; }

 private:
  bool m_initializeButtonVisible = false;
};
