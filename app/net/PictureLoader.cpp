/*
 * Turns raw bytes or a file into a QImage. LoadFromFile only opens the file, checks its size and
 * hands the content to LoadFromBytes, which does all decoding and pixel checks.
 */
#include "net/PictureLoader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

bool PictureLoader::LoadFromBytes(const QByteArray& bytes, QImage* out) {
  if (bytes.isEmpty() || !out) return false;
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return false;
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  const QSize size = reader.size();
  if (!size.isValid() || size.width() <= 0 || size.height() <= 0) return false;
  // The cast makes the product 64-bit: 100000 x 100000 would overflow an int, but here gives
  // 10,000,000,000 and is refused.
  if (static_cast<qint64>(size.width()) * size.height() > kMaxPixels) return false;
  QImage image;
  if (!reader.read(&image) || image.isNull()) return false;
  // A header may promise one size and the data another.
  if (static_cast<qint64>(image.width()) * image.height() > kMaxPixels) return false;
  *out = image;
  return true;
}

bool PictureLoader::LoadFromFile(const QString& path, QImage* out) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  if (file.size() > kMaxFileBytes) return false;
  return LoadFromBytes(file.read(kMaxFileBytes), out);
}
