/*
 * Lets the user set the step sizes of the move-tooth block. The constructor labels the rows, sets
 * the arrow steps and loads the block's present values; after that an edit in a row goes back to
 * the block as text. The rotation step is also announced by a signal once the block has taken it.
 */
#include "design/AdjustMovementStepWidget.h"

#include <QLabel>

#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "design/TypedTextCall.h"
#include "movement/MoveToothFB.h"
#include "widgets/MolvraSpinBox.h"
#include "widgets/StyledControls.h"

AdjustMovementStepWidget::AdjustMovementStepWidget(QWidget* parent) : AdjustWidgetWithSpinBox(parent) {
  m_title->setText(WorkbenchText("movement per stage", "移动步长"));
  m_captions[0]->setText(WorkbenchText("angle (°)", "旋转(°)"));
  m_captions[1]->setText(WorkbenchText("translation (mm)", "平移(mm)"));
  m_captions[2]->setText(WorkbenchText("transparent", "透明"));
  // The third row is hidden but still set up and filled, so the indexes of captions, boxes and
  // values stay aligned: 0 rotation, 1 translation, 2 transparency.
  m_captions[2]->hide();
  m_spinBoxes[2]->hide();
  // The bounds act on the arrows only; a typed value is passed on as typed.
  m_spinBoxes[0]->SetStep(1.0);
  m_spinBoxes[0]->SetMinimum(1.0);
  m_spinBoxes[1]->SetStep(0.1);
  m_spinBoxes[1]->SetMinimum(0.1);
  m_spinBoxes[2]->SetStep(0.1);
  m_spinBoxes[2]->SetMinimum(0.1);
  m_spinBoxes[2]->SetMaximum(1.0);

  m_moveToothFB = dynamic_cast<MoveToothFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_MOVE_TOOTH));
  // Without the block the boxes are not filled from it and the three slots below return at once.
  if (m_moveToothFB) {
    std::string spining, translate, transparency;
    m_moveToothFB->GetToothMoveStep(spining, translate, transparency);
    SetValues(spining, translate, transparency);
  }
}

// The block takes the step first, so a text it refuses changes neither the
// block nor the angle rows' arrows.
void AdjustMovementStepWidget::FirstSpinBoxTextChanged(QString text) {
  if (!m_moveToothFB) return;
  const std::string typed = text.toStdString();
  // The signal depends on the result of the call, so receivers never get a step the block has
  // refused. A text of "2.5" that is taken goes out as the number 2.5.
  if (CallWithTypedText("AdjustMovementStepWidget", typed, [&] { m_moveToothFB->SetToothSpiningStep(typed); }))
    emit triggerSpingStepChange(text.toDouble());
}

// Unlike the rotation step, this one is not announced, so the result of the call is not used.
void AdjustMovementStepWidget::SecondSpinBoxTextChanged(QString text) {
  if (!m_moveToothFB) return;
  const std::string typed = text.toStdString();
  CallWithTypedText("AdjustMovementStepWidget", typed, [&] { m_moveToothFB->SetToothTranslateStep(typed); });
}

void AdjustMovementStepWidget::ThirdSpinBoxTextChanged(QString text) {
  if (!m_moveToothFB) return;
  const std::string typed = text.toStdString();
  CallWithTypedText("AdjustMovementStepWidget", typed, [&] { m_moveToothFB->SetToothTransparency(typed); });
}
