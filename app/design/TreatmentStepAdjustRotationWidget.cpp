/*
 * Passes typed rotation, torque and tip values of one tooth on to the plan block. Each text
 * handler reduces its box to a move type and a flag, and Move uses the flag to choose between a
 * change since the previous node and a new total. SetCurrentTooth has to come before any typing,
 * since it decides which tooth the calls name.
 */
#include "design/TreatmentStepAdjustRotationWidget.h"

#include <QLabel>

#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "design/TypedTextCall.h"
#include "movement/MoveToothFB.h"
#include "movement/SingleToothMoveInfo.h"
#include "plan/TreatmentPlanFB.h"
#include "widgets/MolvraSpinBox.h"
#include "widgets/StyledControls.h"

// The cast gives null when the plan block is absent or of another type; the form is still built,
// and Move then does nothing. The captions must keep the order of the move types in the handlers
// below, row by row.
TreatmentStepAdjustRotationWidget::TreatmentStepAdjustRotationWidget(QWidget* parent)
    : AdjustWidgetWithSpinBoxAndLineEdit(parent),
      m_treatmentPlanFB(
          dynamic_cast<TreatmentPlanFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_TREATMENT_PLAN))) {
  m_title->setText(WorkbenchText("rotation", "旋转"));
  m_captions[0]->setText(WorkbenchText("rotation", "旋转"));
  m_captions[1]->setText(WorkbenchText("torque", "转矩"));
  m_captions[2]->setText(WorkbenchText("tip", "轴倾"));
  m_firstColumnText->setText(WorkbenchText("current", "当前"));
  m_secondColumnText->setText(WorkbenchText("target", "目标"));
  for (MolvraSpinBox* box : m_spinBoxes) box->SetStep(1.0);
}

// Only the tooth number is taken from the record; the figures in the boxes are set separately.
void TreatmentStepAdjustRotationWidget::SetCurrentTooth(const SingleToothMoveInfo& info) {
  m_currentTooth = info.toothNumber;
}

void TreatmentStepAdjustRotationWidget::Move(int type, const QString& text, bool fromPreviousNode) {
  if (!m_treatmentPlanFB) return;
  const std::string value = text.toStdString();
  // The lambda refers to Move's own parameters and locals, so it must not be kept beyond this
  // call.
  CallWithTypedText("TreatmentStepAdjustRotationWidget", value, [&] {
    if (fromPreviousNode)
      m_treatmentPlanFB->RotateToothWithInputDistance(m_currentTooth, type, value);
    else
      m_treatmentPlanFB->RotateToothWithCurrentInputDistance(m_currentTooth, type, value);
  });
}

// Rows in the order rotation, torque, tip.
void TreatmentStepAdjustRotationWidget::FirstSpinBoxTextChanged(QString text) { Move(TOOTH_MOVE_ROTATION, text, true); }
void TreatmentStepAdjustRotationWidget::SecondSpinBoxTextChanged(QString text) { Move(TOOTH_MOVE_TORQUE, text, true); }
void TreatmentStepAdjustRotationWidget::ThirdSpinBoxTextChanged(QString text) { Move(TOOTH_MOVE_TIP, text, true); }
// The fourth to sixth boxes repeat the three move types with the flag off, so their text counts as
// the new total.
void TreatmentStepAdjustRotationWidget::FourthSpinBoxTextChanged(QString text) {
  Move(TOOTH_MOVE_ROTATION, text, false);
}
void TreatmentStepAdjustRotationWidget::FifthSpinBoxTextChanged(QString text) { Move(TOOTH_MOVE_TORQUE, text, false); }
void TreatmentStepAdjustRotationWidget::SixthSpinBoxTextChanged(QString text) { Move(TOOTH_MOVE_TIP, text, false); }
