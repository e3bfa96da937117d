#pragma once

#include "design/JawTabTitleBar.h"

class StepDisplayButton;

// The step display's title bar: the two jaw tabs, minimise and close.
class StepDisplayTitleBar : public JawTabTitleBar {
  Q_OBJECT

 public:
  StepDisplayTitleBar(const int& styleKind, QWidget* parent);

  // Checks the jaw's tab without any click signal.
  void SelectJaw(bool isUpper);
  StepDisplayButton* Tab(bool isUpper) const { return isUpper ? m_upperTab : m_lowerTab; }

 signals:
  void ShowUpperStepDispllayWidget(bool isUpper);

 private:
  StepDisplayButton* m_upperTab = nullptr;
  StepDisplayButton* m_lowerTab = nullptr;
};
