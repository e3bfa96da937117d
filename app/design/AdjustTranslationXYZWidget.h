#pragma once

#include "design/AdjustWidgetWithButton.h"

class AdjustToothCoordinateFB;

// The coordinate window's translation rows: "X -" / "X +" and so on shift the selected tooth's frame by 0.1 along
// its own axes (negative on the left).
class AdjustTranslationXYZWidget : public AdjustWidgetWithButton {
  Q_OBJECT

 public:
  explicit AdjustTranslationXYZWidget(QWidget* parent = nullptr);

 protected slots:
  void ClickFirstLeftButton() override;
  void ClickFirstRightButton() override;
  void ClickSecondLeftButton() override;
  void ClickSecondRightButton() override;
  void ClickThirdLeftButton() override;
  void ClickThirdRightButton() override;

 private:
  void Step(int type);

  AdjustToothCoordinateFB* m_adjustToothCoordinateFB;
};
