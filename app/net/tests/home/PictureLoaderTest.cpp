/*
 * Feeds PictureLoader encoded pictures and broken byte arrays built in memory, and checks both the
 * answer and the output image. A refused input must leave the output exactly as it was.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "net/PictureLoader.h"

namespace {

QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  // The buffer writes straight into bytes, which is declared first so that it outlives the buffer.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// A PNG whose header claims the given size, with no usable data after it.
QByteArray PngHeaderClaiming(quint32 width, quint32 height) {
  QImage small(1, 1, QImage::Format_RGB32);
  small.fill(Qt::red);
  QByteArray bytes = Encoded(small, "PNG");
  // IHDR width and height sit at bytes 16..23, big-endian.
  for (int i = 0; i < 4; ++i) {
    // Highest byte first: 8000 is 0x1F40, so bytes 16 to 19 become 00 00 1F 40.
    bytes[16 + i] = char((width >> (24 - 8 * i)) & 0xff);
    bytes[20 + i] = char((height >> (24 - 8 * i)) & 0xff);
  }
  return bytes;
}

}  // namespace

TEST(PictureLoader, AcceptsPicturesAndRefusesTheRestLeavingTheOutputAlone) {
  QImage photo(800, 600, QImage::Format_RGB32);
  photo.fill(QColor(10, 120, 200));
  struct Row {
    const char* name;
    QByteArray bytes;
    bool accepted;
  };
  // 8000 * 6000 is 48 million pixels, above the limit of 40. The 40 byte cut keeps the size fields
  // but no complete chunk after them.
  const Row rows[] = {
      {"png", Encoded(photo, "PNG"), true},
      {"jpeg", Encoded(photo, "JPG"), true},
      {"empty", QByteArray(), false},
      {"text named like a picture", QByteArray("this is not a picture at all"), false},
      {"header above 40 megapixels", PngHeaderClaiming(8000, 6000), false},
      {"header of zero width", PngHeaderClaiming(0, 10), false},
      {"header cut short", Encoded(photo, "PNG").left(40), false},
  };
  for (const Row& row : rows) {
    // Small and green, so that a write by the loader would show in the comparison.
    QImage out(3, 3, QImage::Format_RGB32);
    out.fill(Qt::green);
    const QImage before = out;
    EXPECT_EQ(PictureLoader::LoadFromBytes(row.bytes, &out), row.accepted) << row.name;
    if (row.accepted) {
      EXPECT_EQ(out.size(), QSize(800, 600)) << row.name;
    } else {
      EXPECT_EQ(out, before) << row.name;
    }
  }
}
