#include "design/DesignToolBigButton.h"

#include <QAction>
#include <QPainter>

#include "WorkbenchMessageBox.h"
#include "design/DesignToolPaint.h"

using namespace design_tool_paint;

DesignToolBigButton::DesignToolBigButton(const QString& iconPath, QAction* action, QWidget* parent)
    : MolvraButton(parent),
      m_icon(ToolIcon(iconPath)),
      m_background(ToolBackground(64)),
      m_hoverBrush(QColor(0, 0, 0, 43)),
      m_checkedBrush(QColor(0, 0, 0, 69)),
      m_pen(QColor(38, 40, 48)) {
  setDefaultAction(action);
  m_font.setPixelSize(13);
  setFixedSize(90, 64);
}

void DesignToolBigButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintToolBackground(painter, *this, m_background, m_checkedBrush, m_hoverBrush, IsHovered());
  painter.drawPixmap(QRect((width() - 24) / 2, 8, 24, 24), m_icon);
  painter.setPen(m_pen);
  painter.setFont(m_font);
  painter.drawText(QRect(0, 38, width(), height() - 38), Qt::AlignHCenter | Qt::AlignTop, text());
}
