#pragma once

#include <QPixmap>
#include <QString>

// The picture of an icon file at one size, rendered once and then taken from
// Qt's pixmap cache: widgets made once per tooth show the same few pictures,
// and rendering an SVG icon parses its file each time.
QPixmap IconPixmap(const QString& path, int width, int height);
