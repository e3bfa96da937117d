#include "design/DesignToolPaint.h"

#include <QAbstractButton>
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
  if (button.isChecked()) {
    painter.setBrush(checked);
    painter.drawRoundedRect(button.rect(), 4, 4);
  } else if (isHovered) {
    painter.setBrush(hovered);
    painter.drawRoundedRect(button.rect(), 4, 4);
  }
}

}  // namespace design_tool_paint
