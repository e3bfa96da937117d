/*
 * Declares a button that keeps its icon, brushes, font and pen as members, so that a repaint just
 * chooses among them.
 */
#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPixmap>

#include "widgets/MolvraButton.h"

// "more" at the foot of the column (125 x 40).
class DesignToolMoreButton : public MolvraButton {
  Q_OBJECT

 public:
  explicit DesignToolMoreButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap m_icon;
  QBrush m_normalBrush;
  QBrush m_hoverBrush;
  QBrush m_pressedBrush;
  QFont m_font;
  QPen m_pen;
};
