/*
 * Supplies the painting for the palettes' tool buttons. A subclass passes its height to the
 * DesignToolButton constructor, sets the size of m_font, and calls PaintTool from its paintEvent
 * with its own icon and text places. PaintTool draws the background by state, then the icon, then
 * the text.
 */
#include "design/DesignToolPaint.h"

#include <QAbstractButton>
#include <QAction>
#include <QIcon>
#include <QPainter>

namespace design_tool_paint {

QPixmap ToolIcon(const QString& path) { return QIcon(path).pixmap(24, 24, QIcon::Normal, QIcon::Off); }

QLinearGradient ToolBackground(int height) {
  QLinearGradient gradient(0, 0, 0, height);
  gradient.setColorAt(0, QColor(216, 216, 216));
  gradient.setColorAt(1, Qt::white);
  return gradient;
}

void PaintToolBackground(QPainter& painter, const QAbstractButton& button, const QLinearGradient& background,
                         const QBrush& checked, const QBrush& hovered, bool isHovered) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(background);
  painter.drawRoundedRect(button.rect(), 4, 4);
  // One shade at most goes over the gradient: a checked button looks the same with or without the
  // pointer on it.
  if (button.isChecked()) {
    painter.setBrush(checked);
    painter.drawRoundedRect(button.rect(), 4, 4);
  } else if (isHovered) {
    painter.setBrush(hovered);
    painter.drawRoundedRect(button.rect(), 4, 4);
  }
}

}  // namespace design_tool_paint

// The height only sets the gradient's length, not the widget's size, so it must match the
// subclass's setFixedSize: 40 for the column, 64 for the grid.
DesignToolButton::DesignToolButton(const QString& iconPath, QAction* action, int height, QWidget* parent)
    : MolvraButton(parent),
      m_icon(design_tool_paint::ToolIcon(iconPath)),
      m_background(design_tool_paint::ToolBackground(height)),
      m_hoverBrush(QColor(0, 0, 0, 43)),
      m_checkedBrush(QColor(0, 0, 0, 69)),
      m_pen(QColor(38, 40, 48)) {
  setDefaultAction(action);
}

void DesignToolButton::PaintTool(const QRect& icon, const QRect& textBox, int alignment) {
  // A QPainter on a widget works only during its paint event, so call this from paintEvent alone.
  QPainter painter(this);
  design_tool_paint::PaintToolBackground(painter, *this, m_background, m_checkedBrush, m_hoverBrush, IsHovered());
  painter.drawPixmap(icon, m_icon);
  painter.setPen(m_pen);
  painter.setFont(m_font);
  painter.drawText(textBox, alignment, text());
}
