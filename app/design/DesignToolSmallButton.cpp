#include "design/DesignToolSmallButton.h"

#include <QAction>
#include <QPainter>

#include "WorkbenchMessageBox.h"
#include "design/DesignToolPaint.h"

using namespace design_tool_paint;

DesignToolSmallButton::DesignToolSmallButton(const QString& iconPath, QAction* action, QWidget* parent)
    : MolvraButton(parent),
      m_icon(ToolIcon(iconPath)),
      m_background(ToolBackground(40)),
      m_hoverBrush(QColor(0, 0, 0, 43)),
      m_checkedBrush(QColor(0, 0, 0, 69)),
      m_pen(QColor(38, 40, 48)) {
  setDefaultAction(action);
  m_font.setPixelSize(WorkbenchIsEnglish() ? 13 : 16);
  setFixedSize(125, 40);
}

void DesignToolSmallButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintToolBackground(painter, *this, m_background, m_checkedBrush, m_hoverBrush, IsHovered());
  painter.drawPixmap(QRect(12, 8, 24, 24), m_icon);
  painter.setPen(m_pen);
  painter.setFont(m_font);
  painter.drawText(QRect(44, 0, width() - 44, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
