/*
 * Each handler emits its signal before passing the event to a base class, so directly connected
 * slots run ahead of the base's own handling.
 */
#include "widgets/EventRelayWidgets.h"

#include <QMouseEvent>

void HoverLabel::enterEvent(QEvent* event) {
  emit MouseEnter();
  QWidget::enterEvent(event);
}

void HoverFrame::leaveEvent(QEvent* event) {
  emit MouseLeave();
  QFrame::leaveEvent(event);
}

void MineLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked();
  QLabel::mousePressEvent(event);
}

void MineFrame::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked();
  QWidget::mousePressEvent(event);
}
