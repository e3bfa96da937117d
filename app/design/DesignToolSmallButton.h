#pragma once

#include "design/DesignToolPaint.h"

// Tool of the collapsed column (125 x 40): icon left, text beside it.
class DesignToolSmallButton : public DesignToolButton {
  Q_OBJECT

 public:
  DesignToolSmallButton(const QString& iconPath, QAction* action, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
