#pragma once

#include "design/DesignToolPaint.h"

// Tool of the expanded grid (90 x 64): icon above, text below.
class DesignToolBigButton : public DesignToolButton {
  Q_OBJECT

 public:
  DesignToolBigButton(const QString& iconPath, QAction* action, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
