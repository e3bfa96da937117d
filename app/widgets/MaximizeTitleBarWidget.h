#pragma once

#include "widgets/ResizeableTitleBarWidget.h"

// Twin of ResizeableTitleBarWidget whose maximise button toggles without
// announcing the restore.
class MaximizeTitleBarWidget : public ResizeableTitleBarWidget {
  Q_OBJECT

 public:
  explicit MaximizeTitleBarWidget(QWidget* window) : ResizeableTitleBarWidget(window, false) {}
};
