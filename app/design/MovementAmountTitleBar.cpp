/*
 * Passes step numbers and the jaw choice to two tab buttons and turns a click on either into a
 * request for that jaw's table, with -1 for no particular tooth.
 */
#include "design/MovementAmountTitleBar.h"

#include "design/MovementAmountButton.h"

MovementAmountTitleBar::MovementAmountTitleBar(const int& styleKind, QWidget* window)
    : JawTabTitleBar("MovementAmountTitleBar", window) {
  m_upperButton = new MovementAmountButton(true, this);
  m_lowerButton = new MovementAmountButton(false, this);
  LayOutTabs(m_upperButton, m_lowerButton, styleKind);
  connect(m_upperButton, &MovementAmountButton::clicked, this, [this] { emit ShowUpperMovementTable(true, -1); });
  connect(m_lowerButton, &MovementAmountButton::clicked, this, [this] { emit ShowUpperMovementTable(false, -1); });
}

void MovementAmountTitleBar::SetTotalSteps(int upper, int lower) {
  m_upperButton->SetTotalStep(upper);
  m_lowerButton->SetTotalStep(lower);
  // SetTotalStep leaves the current step alone, so a jaw without steps is set back to 0/0 here.
  if (upper == 0) m_upperButton->SetCurrentStep(0);
  if (lower == 0) m_lowerButton->SetCurrentStep(0);
}

void MovementAmountTitleBar::SetCurrentStep(int step) {
  // Each button caps the step at its own total: step 12 with totals 20 and 10 gives 12/20 and
  // 10/10.
  m_upperButton->SetCurrentStep(step);
  m_lowerButton->SetCurrentStep(step);
}

void MovementAmountTitleBar::SelectArch(bool isUpper) { (isUpper ? m_upperButton : m_lowerButton)->setChecked(true); }
