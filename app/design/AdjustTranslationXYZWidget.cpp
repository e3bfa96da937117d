/*
 * Shifts a tooth's coordinate frame through the coordinate block, one call per button click. The
 * constructor sets the captions and the matching move types, and the base class hands the clicked
 * button's type to Step.
 */
#include "design/AdjustTranslationXYZWidget.h"

#include "WorkbenchMessageBox.h"
#include "movement/AdjustToothCoordinateFB.h"
#include "core/FunctionBlockManager.h"

AdjustTranslationXYZWidget::AdjustTranslationXYZWidget(QWidget* parent) : AdjustWidgetWithButton(parent) {
  SetTitle(WorkbenchText("translation", "平移"));
  SetButtonTexts({"X -", "X +", "Y -", "Y +", "Z -", "Z +"});
  // Must keep the order of the captions: the third button, "Y -", has index 2 and so sends
  // TOOTH_COORDINATE_AXIS2_NEGATIVE.
  m_buttonTypes = {TOOTH_COORDINATE_AXIS1_NEGATIVE, TOOTH_COORDINATE_AXIS1,          TOOTH_COORDINATE_AXIS2_NEGATIVE,
                   TOOTH_COORDINATE_AXIS2,          TOOTH_COORDINATE_AXIS3_NEGATIVE, TOOTH_COORDINATE_AXIS3};
  m_adjustToothCoordinateFB = dynamic_cast<AdjustToothCoordinateFB*>(
      FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_ADJUST_TOOTH_COORDINATE));
}

void AdjustTranslationXYZWidget::Step(int type) {
  if (m_adjustToothCoordinateFB) m_adjustToothCoordinateFB->Translate(static_cast<ToothCoordinateMoveType>(type));
}
