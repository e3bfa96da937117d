/*
 * Maps six buttons to turns of a tooth's coordinate frame. A click handler picks axis and sign,
 * and Step passes them to the coordinate block, or does nothing if that block was not found.
 */
#include "design/AdjustRotationXYZWidget.h"

#include "WorkbenchMessageBox.h"
#include "anatomy/AdjustToothCoordinateFB.h"
#include "core/FunctionBlockManager.h"

AdjustRotationXYZWidget::AdjustRotationXYZWidget(QWidget* parent) : AdjustWidgetWithButton(parent) {
  SetTitle(WorkbenchText("rotate", "旋转"));
  // Left and right text for rows one to three, in step with the handlers below: "Y +" is the
  // second right button and sends TOOTH_COORDINATE_AXIS2.
  SetButtonTexts({"X -", "X +", "Y -", "Y +", "Z -", "Z +"});
  m_adjustToothCoordinateFB = dynamic_cast<AdjustToothCoordinateFB*>(
      FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_ADJUST_TOOTH_COORDINATE));
}

// The type travels as a plain int, so callers must pass a ToothCoordinateMoveType value for the
// cast to hold.
void AdjustRotationXYZWidget::Step(int type) {
  if (m_adjustToothCoordinateFB) m_adjustToothCoordinateFB->Rotate(static_cast<ToothCoordinateMoveType>(type));
}

void AdjustRotationXYZWidget::ClickFirstLeftButton() { Step(TOOTH_COORDINATE_AXIS1_NEGATIVE); }
void AdjustRotationXYZWidget::ClickFirstRightButton() { Step(TOOTH_COORDINATE_AXIS1); }
void AdjustRotationXYZWidget::ClickSecondLeftButton() { Step(TOOTH_COORDINATE_AXIS2_NEGATIVE); }
void AdjustRotationXYZWidget::ClickSecondRightButton() { Step(TOOTH_COORDINATE_AXIS2); }
void AdjustRotationXYZWidget::ClickThirdLeftButton() { Step(TOOTH_COORDINATE_AXIS3_NEGATIVE); }
void AdjustRotationXYZWidget::ClickThirdRightButton() { Step(TOOTH_COORDINATE_AXIS3); }
