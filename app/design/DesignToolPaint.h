#pragma once

#include <QBrush>
#include <QLinearGradient>
#include <QPixmap>
#include <QString>

class QAbstractButton;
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
