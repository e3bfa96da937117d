/*
 * Passes typed translations of one tooth on to the plan block as text. The handlers of the first
 * three boxes report a change since the previous node and those of the other three a new total,
 * and all of them go through Move. The tooth is the one last given to SetCurrentTooth, so that
 * call has to precede any typing.
 */
#include "design/TreatmentStepAdjustTranslationWidget.h"

#include <QLabel>

#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "design/TypedTextCall.h"
#include "movement/MoveToothFB.h"
#include "movement/SingleToothMoveInfo.h"
#include "plan/TreatmentPlanFB.h"
#include "widgets/MolvraSpinBox.h"
#include "widgets/StyledControls.h"

// A missing plan block leaves a null pointer, which Move checks before each use. Caption 0 belongs
// to the first and fourth boxes, caption 1 to the second and fifth, caption 2 to the third and
// sixth.
TreatmentStepAdjustTranslationWidget::TreatmentStepAdjustTranslationWidget(QWidget* parent)
    : AdjustWidgetWithSpinBoxAndLineEdit(parent),
      m_treatmentPlanFB(
          dynamic_cast<TreatmentPlanFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_TREATMENT_PLAN))) {
  m_title->setText(WorkbenchText("translation", "平移"));
  m_captions[0]->setText(WorkbenchText("mesial/distal", "近中/远中"));
  m_captions[1]->setText(WorkbenchText("buccal/lingual", "唇向/舌向"));
  m_captions[2]->setText(WorkbenchText("extrusion/intrusion", "升高/压低"));
  m_firstColumnText->setText(WorkbenchText("current", "当前"));
  m_secondColumnText->setText(WorkbenchText("target", "目标"));
  // One click moves by 0.1, finer than the 1.0 used for the rotation rows.
  for (MolvraSpinBox* box : m_spinBoxes) box->SetStep(0.1);
}

void TreatmentStepAdjustTranslationWidget::SetCurrentTooth(const SingleToothMoveInfo& info) {
  m_currentTooth = info.toothNumber;
}

// The flag selects the plan call and the type selects the axis: the second box sends
// TOOTH_MOVE_BUCCAL with the flag set, the fifth sends the same type without it.
void TreatmentStepAdjustTranslationWidget::Move(int type, const QString& text, bool fromPreviousNode) {
  if (!m_treatmentPlanFB) return;
  // The text is converted once and not parsed here, so sign and decimals reach the plan block as
  // typed.
  const std::string value = text.toStdString();
  // Everything is captured by reference, so the lambda is only valid until Move returns.
  CallWithTypedText("TreatmentStepAdjustTranslationWidget", value, [&] {
    if (fromPreviousNode)
      m_treatmentPlanFB->TranslateToothWithInputDistance(m_currentTooth, type, value);
    else
      m_treatmentPlanFB->TranslateToothWithCurrentInputDistance(m_currentTooth, type, value);
  });
}

// Mesial, buccal and extrusion: a signed text covers both directions.
void TreatmentStepAdjustTranslationWidget::FirstSpinBoxTextChanged(QString text) {
  Move(TOOTH_MOVE_MESIAL, text, true);
}
void TreatmentStepAdjustTranslationWidget::SecondSpinBoxTextChanged(QString text) {
  Move(TOOTH_MOVE_BUCCAL, text, true);
}
void TreatmentStepAdjustTranslationWidget::ThirdSpinBoxTextChanged(QString text) {
  Move(TOOTH_MOVE_EXTRUSION, text, true);
}
void TreatmentStepAdjustTranslationWidget::FourthSpinBoxTextChanged(QString text) {
  Move(TOOTH_MOVE_MESIAL, text, false);
}
void TreatmentStepAdjustTranslationWidget::FifthSpinBoxTextChanged(QString text) {
  Move(TOOTH_MOVE_BUCCAL, text, false);
}
void TreatmentStepAdjustTranslationWidget::SixthSpinBoxTextChanged(QString text) {
  Move(TOOTH_MOVE_EXTRUSION, text, false);
}
