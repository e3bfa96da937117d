#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Eruption-cap panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class TeethCuteHatWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TeethCuteHatWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void UpdateCuteHatButtons() { qCInfo(lcPlaceholder, "TeethCuteHatWidget::UpdateCuteHatButtons does nothing yet"); }
};
