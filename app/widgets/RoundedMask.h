#pragma once

#include <QRegion>
#include <QSize>

class QWidget;

// Window mask of a rectangle of `size` with corners of `radius` logical
// pixels; Qt scales it with the window on a scaled display.
QRegion MakeRoundedMask(const QSize& size, int radius);

// Paints the window's style-sheet background and cuts the window to a
// rectangle with corners of `radius` pixels (at the logical size).
void PaintRoundedWindow(QWidget* window, int radius);
