#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Tool bar of the trimming step.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class TrimModelToolbarWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TrimModelToolbarWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 public slots:
  void ShowTrimModelToolbarCurrentWidget(bool show) {
    qCInfo(lcPlaceholder, "TrimModelToolbarWidget::ShowTrimModelToolbarCurrentWidget does nothing yet");
  }

 signals:
  void ShowGenerateSegmentationLineWidget();
  void ShowGrindGumWidget();
  void ShowFillHoleWidget();
  void ShowRemoveBracketWidget();
  void ShowRemoveAttachWidget();
  void HideTrimModelToolbarCurrentWidget();
};
