#pragma once

#include <QBitmap>
#include <QSize>

// Window mask of a rounded rectangle: drawn at the display scale and brought
// back to the logical size, so the corners stay smooth on scaled displays.
QBitmap MakeRoundedMask(const QSize& size, int radius, double scale);
