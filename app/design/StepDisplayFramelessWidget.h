#pragma once

#include <QWidget>

// The step display window, built on the first GetInstance.
// Placeholder: only what the workbench window uses; its content comes with
// the playback subsystem.
class StepDisplayFramelessWidget : public QWidget {
  Q_OBJECT

 public:
  static StepDisplayFramelessWidget* GetInstance() {
    static auto* window = new StepDisplayFramelessWidget;  // lives until the process ends
    return window;
  }

 private:
  StepDisplayFramelessWidget() = default;
};
