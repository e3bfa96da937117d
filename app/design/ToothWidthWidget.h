#pragma once

#include <QWidget>

class CalculationFB;
class QGridLayout;
class QLabel;

// The crown widths as the calculation block gives them: upper jaw on the
// left, lower on the right, one row per tooth pair.
class ToothWidthWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ToothWidthWidget(QWidget* parent = nullptr);

  void UpdateToothWidth();

 private:
  QLabel* m_upperTitle = nullptr;
  QLabel* m_lowerTitle = nullptr;
  QGridLayout* m_layout = nullptr;
  CalculationFB* m_calculationFB = nullptr;
};
