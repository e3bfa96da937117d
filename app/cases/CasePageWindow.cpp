/*
 * Lets the user drag a window by its top band and paints its styled background with rounded
 * corners.
 */
#include "cases/CasePageWindow.h"

#include <QMouseEvent>

#include "widgets/RoundedMask.h"

CasePageWindow::CasePageWindow(QWidget* parent) : QWidget(parent) { KeepRoundedCorners(this, 12); }

void CasePageWindow::mousePressEvent(QMouseEvent* event) {
  if (event->pos().y() < m_dragBand) m_pressed = event->globalPos();
}

void CasePageWindow::mouseMoveEvent(QMouseEvent* event) {
  if (event->pos().y() >= m_dragBand) return;
  move(pos() + event->globalPos() - m_pressed);
  // Each move covers only the step since the last event; without this update earlier steps would
  // be added again.
  m_pressed = event->globalPos();
}

void CasePageWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->pos().y() < m_dragBand) move(pos() + event->globalPos() - m_pressed);
}

void CasePageWindow::paintEvent(QPaintEvent*) { PaintStyledBackground(this); }
