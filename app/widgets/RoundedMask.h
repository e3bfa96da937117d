#pragma once

#include <QBitmap>
#include <QSize>

class QWidget;

// Window mask of a rounded rectangle: drawn at the display scale and brought
// back to the logical size, so the corners stay smooth on scaled displays.
QBitmap MakeRoundedMask(const QSize& size, int radius, double scale);

// Paints the window's style-sheet background and cuts the window to a
// rectangle with corners of `radius` pixels (at the logical size).
void PaintRoundedWindow(QWidget* window, int radius);
