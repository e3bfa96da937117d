#pragma once

#include "design/AdjustWidgetWithButton.h"

class AdjustToothCoordinateFB;

// The coordinate window's rotate rows: "X -" / "X +" and so on turn the selected tooth's frame by 10 degrees about
// its own axes (negative on the left).
class AdjustRotationXYZWidget : public AdjustWidgetWithButton {
  Q_OBJECT

 public:
  explicit AdjustRotationXYZWidget(QWidget* parent = nullptr);

 private:
  void Step(int type) override;

  AdjustToothCoordinateFB* m_adjustToothCoordinateFB;
};
