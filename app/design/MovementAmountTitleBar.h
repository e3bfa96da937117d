#pragma once

#include "design/JawTabTitleBar.h"

class MovementAmountButton;

// The movement table's title bar: the two jaw buttons with their step badges,
// minimise and close.
class MovementAmountTitleBar : public JawTabTitleBar {
  Q_OBJECT

 public:
  MovementAmountTitleBar(const int& styleKind, QWidget* window);

  void SetTotalSteps(int upper, int lower);
  void SetCurrentStep(int step);
  void SelectArch(bool isUpper);
  MovementAmountButton* Button(bool isUpper) const { return isUpper ? m_upperButton : m_lowerButton; }

 signals:
  void ShowUpperMovementTable(bool isUpper, int toothId);

 private:
  MovementAmountButton* m_upperButton = nullptr;
  MovementAmountButton* m_lowerButton = nullptr;
};
