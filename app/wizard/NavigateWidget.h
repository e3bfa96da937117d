#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Navigation bubble of the wizard.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class NavigateWidget : public QWidget {
  Q_OBJECT

 public:
  explicit NavigateWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetPrevStepButtonState(int state) {
    qCInfo(lcPlaceholder, "NavigateWidget::SetPrevStepButtonState does nothing yet");
  }
  void SetNextStepButtonState(int state) {
    qCInfo(lcPlaceholder, "NavigateWidget::SetNextStepButtonState does nothing yet");
  }
  void SetPrevStepButtonText(QString text) {
    qCInfo(lcPlaceholder, "NavigateWidget::SetPrevStepButtonText does nothing yet");
  }
  void SetNextStepButtonText(QString text) {
    qCInfo(lcPlaceholder, "NavigateWidget::SetNextStepButtonText does nothing yet");
  }
  void SetHintText(QString text) { qCInfo(lcPlaceholder, "NavigateWidget::SetHintText does nothing yet"); }

 signals:
  void ResizeNavigateWidget();
  void PressedNextStepButton();
  void PressedPrevStepButton();
};
