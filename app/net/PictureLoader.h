#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Reads pictures that come from outside (a downloaded avatar, a file the user
// chose). The size is read from the header before anything is decoded: a
// picture of zero width or height, one above 40 megapixels, or bytes that do
// not decode are refused. On refusal the output is left untouched.
class PictureLoader {
 public:
  static constexpr qint64 kMaxPixels = 40LL * 1000 * 1000;

  static bool LoadFromBytes(const QByteArray& bytes, QImage* out);
  // The file is read at most up to kMaxFileBytes.
  static bool LoadFromFile(const QString& path, QImage* out);

  static constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;
};
