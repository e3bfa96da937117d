/*
 * Sends the three angle rows to the move-tooth block for one current tooth. The slots differ in
 * the move type alone and share Rotate, which adds the tooth number and passes the text on.
 */
#include "design/AdjustRotationWidget.h"

#include <QLabel>

#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "design/TypedTextCall.h"
#include "movement/MoveToothFB.h"
#include "widgets/MolvraSpinBox.h"
#include "widgets/StyledControls.h"

AdjustRotationWidget::AdjustRotationWidget(QWidget* parent) : AdjustWidgetWithSpinBox(parent) {
  m_title->setText(WorkbenchText("rotate", "旋转"));
  m_captions[0]->setText(WorkbenchText("rotate", "旋转"));
  m_captions[1]->setText(WorkbenchText("torque", "转矩"));
  m_captions[2]->setText(WorkbenchText("tip", "轴倾"));
  m_moveToothFB = dynamic_cast<MoveToothFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_MOVE_TOOTH));
}

// Takes over just the number, which later edits use; the angles shown are not changed here.
void AdjustRotationWidget::SetCurrentTooth(const SingleToothMoveInfo& info) { m_currentTooth = info.toothNumber; }

void AdjustRotationWidget::onSpingStepChange(double spingStep) {
  for (MolvraSpinBox* box : m_spinBoxes) box->SetStep(spingStep);
}

// The tooth is read at the time of the edit, so SetCurrentTooth has to come first; until then the
// number is 0.
void AdjustRotationWidget::Rotate(int type, const QString& text) {
  if (!m_moveToothFB) return;
  const std::string typed = text.toStdString();
  CallWithTypedText("AdjustRotationWidget", typed,
                    [&] { m_moveToothFB->RotateToothWithInputAngle(m_currentTooth, type, typed); });
}

// The types must follow the captions set in the constructor: rotation, torque, tip.
void AdjustRotationWidget::FirstSpinBoxTextChanged(QString text) { Rotate(TOOTH_MOVE_ROTATION, text); }
void AdjustRotationWidget::SecondSpinBoxTextChanged(QString text) { Rotate(TOOTH_MOVE_TORQUE, text); }
void AdjustRotationWidget::ThirdSpinBoxTextChanged(QString text) { Rotate(TOOTH_MOVE_TIP, text); }
