/*
 * Paints one of two pixmaps prepared at construction, chosen by the last state given to SetState.
 */
#include "design/LabelWithIcon.h"

#include <QPainter>

#include "widgets/ScaleFactor.h"

LabelWithIcon::LabelWithIcon(QWidget* parent) : QLabel(parent), m_scale(GetScaleFactor()) {
  // At a scale of 1.25 the side is 20 pixels; a fraction is cut off.
  const int side = static_cast<int>(16 * m_scale);
  m_visible = QPixmap(":/images/ico_visible.svg").scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  m_invisible = QPixmap(":/images/ico_invisible.svg").scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void LabelWithIcon::SetState(int state) {
  m_state = state;
  update();
}

void LabelWithIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), Qt::transparent);
  const QRect square(0, 0, 16, 16);
  // Other states, such as Qt::PartiallyChecked, draw no pixmap.
  if (m_state == Qt::Checked)
    painter.drawPixmap(square, m_visible);
  else if (m_state == Qt::Unchecked)
    painter.drawPixmap(square, m_invisible);
}
