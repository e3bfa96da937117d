/*
 * Serves the translation rows and the rotation rows with one class, told apart by the Rows value
 * given at construction. That value fixes the captions, the spin step and the three move types.
 * Later a text handler passes its row to Move, which looks up the type and picks one of four plan
 * calls by rows and flag. The tooth comes from SetCurrentTooth, which must be called before
 * anything is typed.
 */
#include "design/TreatmentStepAdjustWidget.h"

#include <QLabel>

#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "design/TypedTextCall.h"
#include "movement/MoveToothFB.h"
#include "core/SingleToothMoveInfo.h"
#include "plan/TreatmentPlanFB.h"
#include "widgets/MolvraSpinBox.h"
#include "widgets/StyledControls.h"

TreatmentStepAdjustWidget::TreatmentStepAdjustWidget(Rows rows, QWidget* parent)
    : AdjustWidgetWithSpinBoxAndLineEdit(parent),
      m_rows(rows),
      m_treatmentPlanFB(
          dynamic_cast<TreatmentPlanFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_TREATMENT_PLAN))) {
  // Types and captions are set together because they share the row index: row 1 of the translation
  // rows is captioned buccal/lingual and sends TOOTH_MOVE_BUCCAL. Reordering one without the other
  // would move the tooth along the wrong axis.
  if (rows == Rows::kTranslation) {
    m_moveTypes = {TOOTH_MOVE_MESIAL, TOOTH_MOVE_BUCCAL, TOOTH_MOVE_EXTRUSION};
    m_title->setText(WorkbenchText("translation", "平移"));
    m_captions[0]->setText(WorkbenchText("mesial/distal", "近中/远中"));
    m_captions[1]->setText(WorkbenchText("buccal/lingual", "唇向/舌向"));
    m_captions[2]->setText(WorkbenchText("extrusion/intrusion", "升高/压低"));
  } else {
    m_moveTypes = {TOOTH_MOVE_ROTATION, TOOTH_MOVE_TORQUE, TOOTH_MOVE_TIP};
    m_title->setText(WorkbenchText("rotation", "旋转"));
    m_captions[0]->setText(WorkbenchText("rotation", "旋转"));
    m_captions[1]->setText(WorkbenchText("torque", "转矩"));
    m_captions[2]->setText(WorkbenchText("tip", "轴倾"));
  }
  m_firstColumnText->setText(WorkbenchText("current", "当前"));
  m_secondColumnText->setText(WorkbenchText("target", "目标"));
  // Translation boxes step by 0.1, rotation boxes by a whole 1.0.
  const double step = rows == Rows::kTranslation ? 0.1 : 1.0;
  for (MolvraSpinBox* box : m_spinBoxes) box->SetStep(step);
}

void TreatmentStepAdjustWidget::SetCurrentTooth(const SingleToothMoveInfo& info) { m_currentTooth = info.toothNumber; }

// The row indexes the move types without a range check, so it must be 0 to 2, which the six
// handlers below keep to.
void TreatmentStepAdjustWidget::Move(int row, const QString& text, bool fromPreviousNode) {
  if (!m_treatmentPlanFB) return;
  using Call = void (TreatmentPlanFB::*)(int, int, std::string);
  const bool translation = m_rows == Rows::kTranslation;
  // The four plan methods share one signature, so a single member pointer can hold the choice. A
  // rotation row with the flag off, for example, selects RotateToothWithCurrentInputDistance.
  const Call call = translation ? (fromPreviousNode ? &TreatmentPlanFB::TranslateToothWithInputDistance
                                                    : &TreatmentPlanFB::TranslateToothWithCurrentInputDistance)
                                : (fromPreviousNode ? &TreatmentPlanFB::RotateToothWithInputDistance
                                                    : &TreatmentPlanFB::RotateToothWithCurrentInputDistance);
  const std::string value = text.toStdString();
  const int type = m_moveTypes[row];
  // The label names the class of the chosen rows rather than this base class. The lambda uses the
  // locals by reference and must run before Move returns.
  CallWithTypedText(translation ? "TreatmentStepAdjustTranslationWidget" : "TreatmentStepAdjustRotationWidget", value,
                    [&] { (m_treatmentPlanFB->*call)(m_currentTooth, type, value); });
}

// The first three boxes change the move since the previous node, the other
// three the current total.
void TreatmentStepAdjustWidget::FirstSpinBoxTextChanged(QString text) { Move(0, text, true); }
void TreatmentStepAdjustWidget::SecondSpinBoxTextChanged(QString text) { Move(1, text, true); }
void TreatmentStepAdjustWidget::ThirdSpinBoxTextChanged(QString text) { Move(2, text, true); }
// From here the rows start again at 0: the fourth box is row 0 with the flag off, a new total
// instead of a change.
void TreatmentStepAdjustWidget::FourthSpinBoxTextChanged(QString text) { Move(0, text, false); }
void TreatmentStepAdjustWidget::FifthSpinBoxTextChanged(QString text) { Move(1, text, false); }
void TreatmentStepAdjustWidget::SixthSpinBoxTextChanged(QString text) { Move(2, text, false); }
