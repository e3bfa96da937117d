// Bytes from outside (a downloaded avatar, a chosen file) through the picture
// loader: a picture within the size bound, or refused with the output left
// as it was.
#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/PictureLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
  QImage out(2, 2, QImage::Format_RGB32);
  out.fill(Qt::white);
  const QImage before = out;
  if (PictureLoader::LoadFromBytes(bytes, &out)) {
    if (out.isNull() || qint64(out.width()) * out.height() > PictureLoader::kMaxPixels) std::abort();
  } else if (out != before) {
    std::abort();
  }
  return 0;
}
