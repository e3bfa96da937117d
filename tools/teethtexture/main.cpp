// molvra-teeth-texture <file>: draws the environment image that the design
// stage's shading reflects in the teeth and the gum: a longitude-latitude
// picture (2:1, longitude across, latitude up) of a bright studio: a soft
// white sky with two broad lights, a neutral horizon and a darker floor.
// The build runs it, so the image is made here rather than kept as a binary.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/SafeFileWriter.h"

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 256;
constexpr double kPi = 3.14159265358979;

// Brightness of a soft light at (longitude, latitude) seen in direction d.
double Light(double lon, double lat, double lonL, double latL, double sharpness) {
  const double dx = std::cos(lat) * std::cos(lon), dy = std::sin(lat), dz = std::cos(lat) * std::sin(lon);
  const double lx = std::cos(latL) * std::cos(lonL), ly = std::sin(latL), lz = std::cos(latL) * std::sin(lonL);
  const double c = std::max(0.0, dx * lx + dy * ly + dz * lz);
  return std::pow(c, sharpness);
}

QImage Draw() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (int row = 0; row < kHeight; ++row) {
    // Row 0 is the top of the picture (latitude +90 degrees).
    const double lat = kPi * (0.5 - (row + 0.5) / kHeight);
    for (int col = 0; col < kWidth; ++col) {
      const double lon = 2 * kPi * ((col + 0.5) / kWidth) - kPi;
      const double up = std::sin(lat);
      double v = up >= 0 ? 0.62 + 0.28 * up : 0.55 + 0.35 * up;
      v += 0.45 * Light(lon, lat, 0.6, 0.7, 24) + 0.3 * Light(lon, lat, -2.2, 0.45, 16);
      v = std::clamp(v, 0.0, 1.0);
      // A faint warm sky and a cool floor.
      const int r = static_cast<int>(255 * std::min(1.0, v * (up >= 0 ? 1.0 : 0.94)));
      const int g = static_cast<int>(255 * std::min(1.0, v * 0.98));
      const int b = static_cast<int>(255 * std::min(1.0, v * (up >= 0 ? 0.95 : 1.0)));
      image.setPixel(col, row, qRgb(r, g, b));
    }
  }
  return image;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: molvra-teeth-texture <file>\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!Draw().save(&buffer, "JPG", 92)) {
    std::fprintf(stderr, "molvra-teeth-texture: the image was not encoded\n");
    return 1;
  }
  SafeFileWriter writer(argv[1]);
  if (!writer.IsOpen()) return 1;
  writer.Stream().write(bytes.constData(), bytes.size());
  if (!writer.Commit()) {
    std::fprintf(stderr, "molvra-teeth-texture: %s was not written\n", argv[1]);
    return 1;
  }
  return 0;
}
