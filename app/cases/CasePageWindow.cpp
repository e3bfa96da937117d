#include "cases/CasePageWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include "widgets/RoundedMask.h"
#include "widgets/ScaleFactor.h"

CasePageWindow::CasePageWindow(QWidget* parent) : QWidget(parent), m_scaleFactor(GetScaleFactor()) {}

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
  setMask(MakeRoundedMask(size(), 12, m_scaleFactor));
}
