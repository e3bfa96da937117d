#include "design/AdjustTranslationXYZWidget.h"

#include "WorkbenchMessageBox.h"
#include "anatomy/AdjustToothCoordinateFB.h"
#include "core/FunctionBlockManager.h"

AdjustTranslationXYZWidget::AdjustTranslationXYZWidget(QWidget* parent) : AdjustWidgetWithButton(parent) {
  SetTitle(WorkbenchText("translation", "平移"));
  SetButtonTexts({"X -", "X +", "Y -", "Y +", "Z -", "Z +"});
  m_adjustToothCoordinateFB = dynamic_cast<AdjustToothCoordinateFB*>(
      FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_ADJUST_TOOTH_COORDINATE));
}

void AdjustTranslationXYZWidget::Step(int type) {
  if (m_adjustToothCoordinateFB) m_adjustToothCoordinateFB->Translate(static_cast<ToothCoordinateMoveType>(type));
}

void AdjustTranslationXYZWidget::ClickFirstLeftButton() { Step(TOOTH_COORDINATE_AXIS1_NEGATIVE); }
void AdjustTranslationXYZWidget::ClickFirstRightButton() { Step(TOOTH_COORDINATE_AXIS1); }
void AdjustTranslationXYZWidget::ClickSecondLeftButton() { Step(TOOTH_COORDINATE_AXIS2_NEGATIVE); }
void AdjustTranslationXYZWidget::ClickSecondRightButton() { Step(TOOTH_COORDINATE_AXIS2); }
void AdjustTranslationXYZWidget::ClickThirdLeftButton() { Step(TOOTH_COORDINATE_AXIS3_NEGATIVE); }
void AdjustTranslationXYZWidget::ClickThirdRightButton() { Step(TOOTH_COORDINATE_AXIS3); }
