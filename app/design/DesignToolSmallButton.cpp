/*
 * Fixes the size and geometry of the column's tool button; DesignToolButton::PaintTool does the
 * drawing.
 */
#include "design/DesignToolSmallButton.h"

#include "WorkbenchMessageBox.h"

DesignToolSmallButton::DesignToolSmallButton(const QString& iconPath, QAction* action, QWidget* parent)
    : DesignToolButton(iconPath, action, 40, parent) {
  // Chosen once at construction, not on each repaint.
  m_font.setPixelSize(WorkbenchIsEnglish() ? 13 : 16);
  setFixedSize(125, 40);
}

void DesignToolSmallButton::paintEvent(QPaintEvent*) {
  PaintTool(QRect(12, 8, 24, 24), QRect(44, 0, width() - 44, height()), Qt::AlignLeft | Qt::AlignVCenter);
}
