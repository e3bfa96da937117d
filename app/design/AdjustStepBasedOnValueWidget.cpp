/*
 * Offers two spin boxes, translation and rotation per stage, and writes their changes to the
 * treatment plan block for the current tooth. The setters go through the boxes too, so values set
 * in code reach the block like typed ones. The tooth number is shared by both paths and has to be
 * right before a value changes.
 */
#include "design/AdjustStepBasedOnValueWidget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "core/SingleToothMoveInfo.h"
#include "plan/TreatmentPlanFB.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/StyledControls.h"

namespace {
// The row has no parent yet; addLayout in the constructor takes ownership and makes the widgets
// part of the panel's layout.
QHBoxLayout* Row(QWidget* caption, QWidget* input) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(caption);
  row->addStretch();
  row->addWidget(input);
  return row;
}
}  // namespace

AdjustStepBasedOnValueWidget::AdjustStepBasedOnValueWidget(QWidget* parent)
    : QWidget(parent),
      m_translationCaption(new MolvraLabel(WorkbenchText("translation unit (mm)", "平移单位量(mm)"), this)),
      m_rotationCaption(new MolvraLabel(WorkbenchText("rotation unit (deg)", "旋转单位量(度)"), this)),
      m_translation(new DoubleSpinBox(this)),
      m_rotation(new DoubleSpinBox(this)),
      m_treatmentPlanFB(
          dynamic_cast<TreatmentPlanFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_TREATMENT_PLAN))) {
  // Steps and minimums are set before the signals are connected. A minimum above the present value
  // moves that value, and the change would otherwise go to the block as a pace for tooth 0.
  m_translation->setSingleStep(0.1);
  m_translation->setMinimum(0.1);
  m_rotation->setSingleStep(1.0);
  m_rotation->setMinimum(1.0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  layout->addLayout(Row(m_translationCaption, m_translation));
  layout->addLayout(Row(m_rotationCaption, m_rotation));
  connect(m_translation, QOverload<double>::of(&DoubleSpinBox::valueChanged), this,
          &AdjustStepBasedOnValueWidget::ChangeTranslationVolume);
  connect(m_rotation, QOverload<double>::of(&DoubleSpinBox::valueChanged), this,
          &AdjustStepBasedOnValueWidget::ChangeRotationVolume);
}

// Leaves the boxes as they are. When switching teeth, call this before the two setters, or the new
// tooth's paces are written to the previous one.
void AdjustStepBasedOnValueWidget::SetCurrentTooth(const SingleToothMoveInfo& info) {
  m_currentTooth = info.toothNumber;
}

// Setting 0.3 while the box shows 0.2 ends in SetToothPosPace with 0.3; setting 0.2 again sends
// nothing. Values below the minimum of 0.1 are raised to it.
void AdjustStepBasedOnValueWidget::SetTranslationVolume(double value) { m_translation->setValue(value); }
void AdjustStepBasedOnValueWidget::SetRotationVolume(double value) { m_rotation->setValue(value); }
double AdjustStepBasedOnValueWidget::GetTranslationVolume() const { return m_translation->value(); }
double AdjustStepBasedOnValueWidget::GetRotationVolume() const { return m_rotation->value(); }

void AdjustStepBasedOnValueWidget::ChangeTranslationVolume(double value) {
  if (m_treatmentPlanFB) m_treatmentPlanFB->SetToothPosPace(m_currentTooth, value);
}

// Takes degrees, where the method above takes millimetres; both use the tooth current at the time
// of the change.
void AdjustStepBasedOnValueWidget::ChangeRotationVolume(double value) {
  if (m_treatmentPlanFB) m_treatmentPlanFB->SetToothDegreePace(m_currentTooth, value);
}
