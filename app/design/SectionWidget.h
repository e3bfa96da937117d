#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Tooth-profile section panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class SectionWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SectionWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void UpdateSliderMaximum() { qCInfo(lcPlaceholder, "SectionWidget::UpdateSliderMaximum does nothing yet"); }
  void UpdateSliderValue() { qCInfo(lcPlaceholder, "SectionWidget::UpdateSliderValue does nothing yet"); }
  void UpdateWindowWidth() { qCInfo(lcPlaceholder, "SectionWidget::UpdateWindowWidth does nothing yet"); }
  void UpdateRightWidthPercent() { qCInfo(lcPlaceholder, "SectionWidget::UpdateRightWidthPercent does nothing yet"); }
};
