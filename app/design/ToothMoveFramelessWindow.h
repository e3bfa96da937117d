#pragma once

#include <QWidget>

// The numeric tooth-move window, built on the first GetInstance.
// Placeholder: only what the workbench window uses; its content comes with
// the design-tool subsystem.
class ToothMoveFramelessWindow : public QWidget {
  Q_OBJECT

 public:
  static ToothMoveFramelessWindow* GetInstance() {
    static auto* window = new ToothMoveFramelessWindow;  // lives until the process ends
    return window;
  }

 private:
  ToothMoveFramelessWindow() = default;
};
