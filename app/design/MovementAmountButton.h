/*
 * Declares a checkable button that keeps a current and a total step and paints them as a badge.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QPen>
#include <QPixmap>

#include "widgets/MolvraButton.h"

// A painted jaw button of the movement table with the jaw's step badge.
class MovementAmountButton : public MolvraButton {
  Q_OBJECT

 public:
  MovementAmountButton(bool isUpper, QWidget* parent);

  void SetTotalStep(int total);
  // Capped at the total in force at the time of the call.
  void SetCurrentStep(int step);
  int TotalStep() const { return m_total; }
  int CurrentStep() const { return m_current; }
  // Current step first: 3 of 20 gives "3/20".
  QString BadgeText() const { return QString("%1/%2").arg(m_current).arg(m_total); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_isUpper;
  QFont m_font;
  QColor m_accent{65, 134, 170, 255};
  QColor m_grey{78, 89, 105, 255};
  QPixmap m_upperNormal;
  QPixmap m_upperSelected;
  QPixmap m_lowerNormal;
  QPixmap m_lowerSelected;
  QPen m_greyPen;
  QPen m_accentPen;
  QPen m_whitePen;
  // The badge reads 0/0 until a total is set.
  int m_total = 0;
  int m_current = 0;
};
