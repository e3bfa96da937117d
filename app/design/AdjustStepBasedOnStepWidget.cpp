/*
 * Offers one spin box for the total number of steps and hands each change to the treatment plan
 * block. Changes made in code take the same route as typed ones, through valueChanged.
 */
#include "design/AdjustStepBasedOnStepWidget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "core/SingleToothMoveInfo.h"
#include "plan/TreatmentPlanFB.h"
#include "widgets/StyledControls.h"

AdjustStepBasedOnStepWidget::AdjustStepBasedOnStepWidget(QWidget* parent)
    : QWidget(parent),
      m_caption(new MolvraLabel(WorkbenchText("total step", "总步数"), this)),
      m_totalStep(new SpinBox(this)),
      m_treatmentPlanFB(
          dynamic_cast<TreatmentPlanFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_TREATMENT_PLAN))) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(m_caption);
  row->addStretch();
  row->addWidget(m_totalStep);
  layout->addLayout(row);
  // The tooth of the moment goes along; the block does not read it.
  connect(m_totalStep, QOverload<int>::of(&SpinBox::valueChanged), this, [this](int value) {
    // The lambda reads the member when the value changes, so it sends the tooth current at that
    // time.
    if (m_treatmentPlanFB) m_treatmentPlanFB->SetTotalNum(value, m_currentTooth);
  });
}

void AdjustStepBasedOnStepWidget::SetCurrentTooth(const SingleToothMoveInfo& info) {
  if (info.toothNumber < 0) return;
  if (m_treatmentPlanFB) {
    // The local result is dropped; the call is made for the message it sets off. While that is
    // handled, CurrentTooth still gives the previous tooth.
    TreatementRerferenceStepInfo reference;
    m_treatmentPlanFB->GetReferenceStep(reference);
  }
  m_currentTooth = info.toothNumber;
}

// A value that differs from the one shown also reaches the block; setting the same value again
// sends nothing.
void AdjustStepBasedOnStepWidget::SetTotalStep(int step) { m_totalStep->setValue(step); }
