#pragma once

#include "widgets/FramelessWidget.h"

class AdjustCoordinateSystemWidget;

// The floating coordinate window (240 x 444) of the tooth-frame tool: its
// title bar's close button switches the tool off.
class AdjustCoordinateSystemFramelessWidget : public FramelessWidget {
  Q_OBJECT

 public:
  explicit AdjustCoordinateSystemFramelessWidget(QWidget* parent = nullptr);

 private:
  AdjustCoordinateSystemWidget* m_content;
};
