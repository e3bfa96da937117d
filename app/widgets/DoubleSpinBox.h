#pragma once

#include <QDoubleSpinBox>

// The dark panels' decimal input: -100000 to 100000, two decimals, step 1,
// 85 px wide with the panels' arrow images.
class DoubleSpinBox : public QDoubleSpinBox {
  Q_OBJECT

 public:
  explicit DoubleSpinBox(QWidget* parent = nullptr);
};
