// molvra-lock-images <program folder>: draws the two pictures of the tooth
// lock button, "images/unlock.png" (open shackle) and "images/lock.png"
// (closed), and the dental arch's "images/unLock_DentalArch.png" and
// "images/unlock_Align.png", into the program folder. The build runs it, so the pictures are
// made here rather than kept as binary files in the sources.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "core/SafeFileWriter.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSize = 96;

// A padlock: a rounded body with a keyhole under a U-shaped shackle; the open
// lock lifts the shackle and swings its right leg out of the body.
QImage DrawLock(bool closed) {
  QImage image(kSize, kSize, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor body = closed ? QColor(214, 76, 60) : QColor(64, 170, 96);
  const QColor outline(40, 40, 40);

  QPen shackle(QColor(150, 150, 158), 9, Qt::SolidLine, Qt::FlatCap);
  painter.setPen(shackle);
  painter.setBrush(Qt::NoBrush);
  QPainterPath path;
  const double lift = closed ? 0 : 14;
  path.moveTo(30, 48 - lift);
  path.lineTo(30, 32 - lift);
  path.arcTo(30, 14 - lift, 36, 36, 180, -180);
  path.lineTo(66, closed ? 48 : 36 - lift);
  painter.drawPath(path);

  painter.setPen(QPen(outline, 3));
  painter.setBrush(body);
  painter.drawRoundedRect(QRectF(16, 44, 64, 46), 9, 9);
  painter.setPen(Qt::NoPen);
  painter.setBrush(outline);
  painter.drawEllipse(QPointF(48, 62), 6, 6);
  painter.drawRect(QRectF(45, 64, 6, 14));
  painter.end();
  return image;
}

// The dental arch's unlocked look: the open padlock with a blue body.
QImage DrawArchUnlock() {
  QImage image = DrawLock(false);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(40, 40, 40), 3));
  painter.setBrush(QColor(58, 120, 210));
  painter.drawRoundedRect(QRectF(16, 44, 64, 46), 9, 9);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(40, 40, 40));
  painter.drawEllipse(QPointF(48, 62), 6, 6);
  painter.drawRect(QRectF(45, 64, 6, 14));
  painter.end();
  return image;
}

// The align button: a row of teeth on an arch, with an arrow onto it.
QImage DrawAlign() {
  QImage image(kSize, kSize, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(40, 40, 40), 3));
  painter.setBrush(QColor(250, 204, 64));
  painter.drawRoundedRect(QRectF(6, 6, 84, 84), 14, 14);
  painter.setPen(QPen(QColor(200, 40, 40), 5, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  painter.drawArc(QRectF(18, 30, 60, 70), 20 * 16, 140 * 16);
  painter.setPen(QPen(QColor(40, 40, 40), 2));
  painter.setBrush(Qt::white);
  for (int i = 0; i < 5; ++i)
    painter.drawEllipse(QPointF(26 + 11 * i, 38 + (i == 2 ? 0 : (i == 1 || i == 3) ? 3 : 10)), 5, 6);
  painter.setPen(QPen(QColor(40, 40, 40), 4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(48, 86), QPointF(48, 62));
  painter.drawLine(QPointF(48, 62), QPointF(40, 70));
  painter.drawLine(QPointF(48, 62), QPointF(56, 70));
  painter.end();
  return image;
}

bool WritePng(const QImage& image, const fs::path& path) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return false;
  SafeFileWriter writer(path.u8string());
  if (!writer.IsOpen()) return false;
  writer.Stream().write(bytes.constData(), bytes.size());
  return writer.Commit();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: molvra-lock-images <program folder>\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const fs::path folder = fs::u8path(argv[1]) / "images";
  std::error_code ec;
  fs::create_directories(folder, ec);
  for (bool closed : {false, true}) {
    const fs::path file = folder / (closed ? "lock.png" : "unlock.png");
    if (!WritePng(DrawLock(closed), file)) {
      std::fprintf(stderr, "molvra-lock-images: %s was not written\n", file.string().c_str());
      return 1;
    }
  }
  for (const auto& [name, image] : {std::pair<const char*, QImage>{"unLock_DentalArch.png", DrawArchUnlock()},
                                    std::pair<const char*, QImage>{"unlock_Align.png", DrawAlign()}}) {
    if (!WritePng(image, folder / name)) {
      std::fprintf(stderr, "molvra-lock-images: %s was not written\n", (folder / name).string().c_str());
      return 1;
    }
  }
  return 0;
}
