#pragma once

#include "design/AdjustWidgetWithButton.h"

class AdjustToothCoordinateFB;

// The coordinate window's translation rows: "X -" / "X +" and so on shift the selected tooth's frame by 0.1 along
// its own axes (negative on the left).
class AdjustTranslationXYZWidget : public AdjustWidgetWithButton {
  Q_OBJECT

 public:
  explicit AdjustTranslationXYZWidget(QWidget* parent = nullptr);

 private:
  void Step(int type) override;

  AdjustToothCoordinateFB* m_adjustToothCoordinateFB;
};
