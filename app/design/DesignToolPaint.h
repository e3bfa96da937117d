#pragma once

#include <QBrush>
#include <QFont>
#include <QLinearGradient>
#include <QPen>
#include <QPixmap>
#include <QString>

#include "widgets/MolvraButton.h"

class QAbstractButton;
class QAction;
class QPainter;

// Painting shared by the design palette's buttons.
namespace design_tool_paint {

// The icon as a 24 x 24 pixmap, normal mode, off state.
QPixmap ToolIcon(const QString& path);
// Light grey at the top to white at the bottom, over the button's height.
QLinearGradient ToolBackground(int height);
// The gradient, then the checked shade or, when not checked, the hover shade.
void PaintToolBackground(QPainter& painter, const QAbstractButton& button, const QLinearGradient& background,
                         const QBrush& checked, const QBrush& hovered, bool isHovered);

}  // namespace design_tool_paint

// A palette's tool: it paints itself entirely and shows its action's text and
// checked state, so both palettes always agree. The palette's button places
// the icon and the text.
class DesignToolButton : public MolvraButton {
  Q_OBJECT

 protected:
  DesignToolButton(const QString& iconPath, QAction* action, int height, QWidget* parent);

  void PaintTool(const QRect& icon, const QRect& textBox, int alignment);

  QFont m_font;

 private:
  QPixmap m_icon;
  QLinearGradient m_background;
  QBrush m_hoverBrush;
  QBrush m_checkedBrush;
  QPen m_pen;
};
