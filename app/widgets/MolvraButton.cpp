/*
 * Turns mouse events into the hovered and pressed flags, then passes each event on so that
 * QToolButton still handles clicks and checking.
 */
#include "widgets/MolvraButton.h"

#include <QMouseEvent>

MolvraButton::MolvraButton(QWidget* parent) : QToolButton(parent) { setStyleSheet("QToolTip{font-size:14px}"); }

void MolvraButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
    // Only queues a repaint, so paintEvent() runs later and sees the new flag.
    update();
  }
  QToolButton::mousePressEvent(event);
}

void MolvraButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = false;
    update();
  }
  QToolButton::mouseReleaseEvent(event);
}

void MolvraButton::enterEvent(QEvent* event) {
  hovered_ = true;
  update();
  QToolButton::enterEvent(event);
}

void MolvraButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QToolButton::leaveEvent(event);
}
