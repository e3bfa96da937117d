/*
 * Paints the button that leads from the column to the grid. The constructor prepares everything
 * that stays the same, and paintEvent picks one of three translucent white brushes by state, then
 * draws the icon and text over it.
 */
#include "design/DesignToolMoreButton.h"

#include <QAction>
#include <QPainter>

#include "WorkbenchMessageBox.h"
#include "design/DesignToolPaint.h"

using namespace design_tool_paint;

DesignToolMoreButton::DesignToolMoreButton(QWidget* parent)
    : MolvraButton(parent),
      m_icon(ToolIcon(":/images/designTool/imageMore.svg")),
      m_normalBrush(QColor(255, 255, 255, 18)),
      m_hoverBrush(QColor(255, 255, 255, 43)),
      m_pressedBrush(QColor(255, 255, 255, 69)),
      m_pen(Qt::white) {
  setText(WorkbenchText("more", "更多工具"));
  m_font.setPixelSize(16);
  setFixedSize(125, 40);
}

void DesignToolMoreButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The press must be tested before the hover, since both normally hold during a click.
  painter.setBrush(IsPressed() ? m_pressedBrush : IsHovered() ? m_hoverBrush : m_normalBrush);
  painter.drawRoundedRect(rect(), 4, 4);
  painter.drawPixmap(QRect(14, 8, 24, 24), m_icon);
  // The background needed NoPen, with which drawText would draw nothing.
  painter.setPen(m_pen);
  painter.setFont(m_font);
  painter.drawText(QRect(44, 0, width() - 44, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
