#pragma once

#include <QFont>
#include <QPen>
#include <QPixmap>

#include "widgets/MolvraButton.h"

// The reset pages' back button: an arrow by state and the word "back".
class ReturnLoginPageButton : public MolvraButton {
 public:
  explicit ReturnLoginPageButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap m_normal;
  QPixmap m_hover;
  QPixmap m_pressed;
  QFont m_font;
  QPen m_pen;
  double m_scaleFactor;
};
