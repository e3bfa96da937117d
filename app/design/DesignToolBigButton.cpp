/*
 * Fixes the size and geometry of the grid's tool button and leaves the painting itself to
 * DesignToolButton::PaintTool.
 */
#include "design/DesignToolBigButton.h"

#include "WorkbenchMessageBox.h"

DesignToolBigButton::DesignToolBigButton(const QString& iconPath, QAction* action, QWidget* parent)
    : DesignToolButton(iconPath, action, 64, parent) {
  m_font.setPixelSize(13);
  setFixedSize(90, 64);
}

void DesignToolBigButton::paintEvent(QPaintEvent*) {
  // With a width of 90 the icon starts at x = 33; the text gets the 26 px below y = 38.
  PaintTool(QRect((width() - 24) / 2, 8, 24, 24), QRect(0, 38, width(), height() - 38),
            Qt::AlignHCenter | Qt::AlignTop);
}
