/*
 * Creates the two jaw tabs, hands them to the base class for layout and turns a click on either
 * into one signal, true for upper and false for lower.
 */
#include "design/StepDisplayTitleBar.h"

#include "design/StepDisplayButton.h"

StepDisplayTitleBar::StepDisplayTitleBar(const int& styleKind, QWidget* parent)
    : JawTabTitleBar("StepDisplayTitleBar", parent) {
  m_upperTab = new StepDisplayButton(true, this);
  m_lowerTab = new StepDisplayButton(false, this);
  LayOutTabs(m_upperTab, m_lowerTab, styleKind);
  // Connecting clicked rather than toggled keeps SelectJaw's setChecked from emitting the signal.
  connect(m_upperTab, &StepDisplayButton::clicked, this, [this] { emit ShowUpperStepDispllayWidget(true); });
  connect(m_lowerTab, &StepDisplayButton::clicked, this, [this] { emit ShowUpperStepDispllayWidget(false); });
}

void StepDisplayTitleBar::SelectJaw(bool isUpper) { (isUpper ? m_upperTab : m_lowerTab)->setChecked(true); }
