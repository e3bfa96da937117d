#pragma once

#include <QRegion>
#include <QSize>

class QWidget;

// Window mask of a rectangle of `size` with corners of `radius` logical
// pixels; Qt scales it with the window on a scaled display.
QRegion MakeRoundedMask(const QSize& size, int radius);

// Cuts the window to its rounded rectangle now and again at each resize, so
// that it is rounded from its first frame on the screen (a mask set while
// painting comes after that frame).
void KeepRoundedCorners(QWidget* window, int radius);

// Paints the window's style-sheet background (a plain QWidget or QDialog
// paints none of its own).
void PaintStyledBackground(QWidget* window);
