/*
 * Draws the button by hand: a rounded background chosen by press and then hover, the icon, and the
 * text to its right, using brushes, font and icon prepared in the constructor.
 */
#include "design/IntializeButton.h"

#include <QPainter>

#include "SharedHelpers.h"
#include "WorkbenchMessageBox.h"

IntializeButton::IntializeButton(QWidget* parent)
    : MolvraButton(parent),
      m_normalBrush(QColor(52, 63, 72, 170)),
      m_hoverBrush(QColor(52, 63, 72, 221)),
      m_pressedBrush(QColor(52, 63, 72, 255)),
      m_scaleFactor(GetScaleFactor()) {
  // An unreadable factor would divide by zero below.
  if (m_scaleFactor <= 0) m_scaleFactor = 1.0;
  m_font.setPixelSize(15);
  setText(WorkbenchText("initialize", "初始化"));
  // 16 x 17 times the factor in pixels, drawn back at 16 x 17.
  m_icon = RenderScaledPixmap(":/images/imageInitialize.svg", QSize(16, 17));
  setFixedSize(140, 40);
}

void IntializeButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(IsPressed() ? m_pressedBrush : IsHovered() ? m_hoverBrush : m_normalBrush);
  painter.drawRoundedRect(rect(), 4, 4);
  // Undoes the enlargement made when the icon was rendered, so the extra pixels add sharpness and
  // not size: with a factor of 2 a 32 x 34 pixmap is drawn at 16 x 17.
  const QSize iconSize = m_icon.size() / m_scaleFactor;
  painter.drawPixmap(QRect(QPoint(16, 11), iconSize), m_icon);
  painter.setPen(Qt::white);
  painter.setFont(m_font);
  painter.drawText(QRect(42, 0, width() - 42, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
