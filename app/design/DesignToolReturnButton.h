/*
 * Declares a button with brushes for hover and press but none for rest, because it then paints no
 * background.
 */
#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPixmap>

#include "widgets/MolvraButton.h"

// "return" at the foot of the grid (120 x 40).
class DesignToolReturnButton : public MolvraButton {
  Q_OBJECT

 public:
  explicit DesignToolReturnButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap m_icon;
  QBrush m_hoverBrush;
  QBrush m_pressedBrush;
  QFont m_font;
  QPen m_pen;
};
