#pragma once

#include "design/AdjustWidgetWithSpinBox.h"

// The spin-box rows with a second column: per row a right-hand spin box
// (step 0.1) and a value label, under two column headers.
class AdjustWidgetWithSpinBoxAndLineEdit : public AdjustWidgetWithSpinBox {
 public:
  explicit AdjustWidgetWithSpinBoxAndLineEdit(QWidget* parent = nullptr);

  // Texts 1-3 to the left spin boxes, 4-6 to the right ones, 7-9 to the value
  // labels, in row order; no slot runs.
  void SetValues(const std::string& first, const std::string& second, const std::string& third,
                 const std::string& fourth, const std::string& fifth, const std::string& sixth,
                 const std::string& seventh, const std::string& eighth, const std::string& ninth);

 protected:
  virtual void FourthSpinBoxTextChanged(QString text) = 0;
  virtual void FifthSpinBoxTextChanged(QString text) = 0;
  virtual void SixthSpinBoxTextChanged(QString text) = 0;

  MolvraLabel* m_firstColumnText;
  MolvraLabel* m_secondColumnText;
  MolvraSpinBox* m_rightSpinBoxes[3];
  MolvraLabel* m_valueLabels[3];
};
