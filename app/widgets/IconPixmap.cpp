/*
 * Looks up a key made of path, width and height in QPixmapCache, and renders through QIcon only on
 * a miss.
 */
#include "widgets/IconPixmap.h"

#include <QIcon>
#include <QPixmapCache>

QPixmap IconPixmap(const QString& path, int width, int height) {
  const QString key = QStringLiteral("molvra-icon:%1:%2x%3").arg(path).arg(width).arg(height);
  QPixmap picture;
  if (QPixmapCache::find(key, &picture)) return picture;
  picture = QIcon(path).pixmap(width, height);
  QPixmapCache::insert(key, picture);
  return picture;
}
