#include "cases/CasePageWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include "widgets/RoundedMask.h"

CasePageWindow::CasePageWindow(QWidget* parent) : QWidget(parent) {}

void CasePageWindow::mousePressEvent(QMouseEvent* event) {
  if (event->pos().y() < m_dragBand) m_pressed = event->globalPos();
}

void CasePageWindow::mouseMoveEvent(QMouseEvent* event) {
  if (event->pos().y() >= m_dragBand) return;
  move(pos() + event->globalPos() - m_pressed);
  m_pressed = event->globalPos();
}

void CasePageWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->pos().y() < m_dragBand) move(pos() + event->globalPos() - m_pressed);
}

void CasePageWindow::paintEvent(QPaintEvent*) {
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
  setMask(MakeRoundedMask(size(), 12));
}
