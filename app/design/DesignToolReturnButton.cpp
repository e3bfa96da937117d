/*
 * Paints the button that leads from the grid back to the column. It differs from the more button
 * in having no background at rest, so the palette's own colour shows until the pointer arrives.
 */
#include "design/DesignToolReturnButton.h"

#include <QAction>
#include <QPainter>

#include "WorkbenchMessageBox.h"
#include "design/DesignToolPaint.h"

using namespace design_tool_paint;

DesignToolReturnButton::DesignToolReturnButton(QWidget* parent)
    : MolvraButton(parent),
      m_icon(ToolIcon(":/images/designTool/imageReture.svg")),
      m_hoverBrush(QColor(78, 90, 99)),
      m_pressedBrush(QColor(100, 110, 118)),
      m_pen(Qt::white) {
  setText(WorkbenchText("return", "返回常用"));
  m_font.setPixelSize(16);
  setFixedSize(120, 40);
}

void DesignToolReturnButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  if (IsPressed() || IsHovered()) {
    // The outer test lets both states in; here a press takes precedence over a hover.
    painter.setBrush(IsPressed() ? m_pressedBrush : m_hoverBrush);
    painter.drawRoundedRect(rect(), 4, 4);
  }
  painter.drawPixmap(QRect(12, 8, 24, 24), m_icon);
  painter.setPen(m_pen);
  painter.setFont(m_font);
  // The text starts 8 px after the icon's right edge at x = 36 and has 120 - 44 = 76 px.
  painter.drawText(QRect(44, 0, width() - 44, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
