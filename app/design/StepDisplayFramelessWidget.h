#pragma once

#include <QWidget>

#include "WorkbenchLog.h"

// The step display window, built on the first GetInstance.
// Placeholder: only what the workbench window and the playback strip use; its
// content comes with the step display's own work.
class StepDisplayFramelessWidget : public QWidget {
  Q_OBJECT

 public:
  static StepDisplayFramelessWidget* GetInstance() {
    static auto* window = new StepDisplayFramelessWidget;  // lives until the process ends
    return window;
  }
  void ClearDisplay() { qCInfo(lcPlaceholder, "StepDisplayFramelessWidget::ClearDisplay does nothing yet"); }

 public slots:
  void UpdateCurrentStep(int step) {
    qCInfo(lcPlaceholder, "StepDisplayFramelessWidget::UpdateCurrentStep does nothing yet");
  }

 signals:
  void UpdateDisplayWidget(bool isUpper);

 private:
  StepDisplayFramelessWidget() = default;
};
