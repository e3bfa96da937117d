#pragma once

#include <QBrush>
#include <QFont>
#include <QPixmap>

#include "widgets/MolvraButton.h"

// The "initialize" button of the undo bar (140 x 40): a dark chip, more
// opaque when hovered and opaque when pressed, with its icon and white text.
class IntializeButton : public MolvraButton {
  Q_OBJECT

 public:
  explicit IntializeButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap m_icon;
  QFont m_font;
  QBrush m_normalBrush;
  QBrush m_hoverBrush;
  QBrush m_pressedBrush;
  double m_scaleFactor;
};
