// Draws the trimming step's button and cursor images into
// <folder>/images/: repair_delete[_en].png, repair_cancel[_en].png (96 x 36)
// and repair_model.png (24 x 24).
#include <cstdio>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace {

constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 36;
constexpr int kCursorSize = 24;

// Paints one button from back to front: plate, white sign, then text. The result is false when the
// image could not be saved.
bool DrawButton(const QString& path, const QString& text, QColor fill, bool cross) {
  QImage image(kButtonWidth, kButtonHeight, QImage::Format_ARGB32);
  // A new QImage has uninitialised pixels, so this clearing is what makes the corners outside the
  // rounded plate transparent.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(fill.darker(140), 1.5));
  painter.setBrush(fill);
  // The 1.5-wide outline reaches 0.75 beyond the rectangle, so an inset of 1 keeps it from being
  // cut off at the image border.
  painter.drawRoundedRect(QRectF(1, 1, kButtonWidth - 2, kButtonHeight - 2), 8, 8);
  // The sign: a cross for delete, a back arrow for cancel.
  painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (cross) {
    // Both strokes cross at (19, 18), which is half of the button's height of 36.
    painter.drawLine(QPointF(12, 11), QPointF(26, 25));
    painter.drawLine(QPointF(26, 11), QPointF(12, 25));
  } else {
    QPainterPath arrow;
    arrow.moveTo(26, 24);
    // The last control point is level with the end point, so the curve arrives at (12, 12) heading
    // straight left and the two barbs below sit evenly about it.
    arrow.cubicTo(26, 14, 20, 12, 12, 12);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arrow);
    painter.drawLine(QPointF(12, 12), QPointF(17, 7));
    painter.drawLine(QPointF(12, 12), QPointF(17, 17));
  }
  QFont font("WenQuanYi Micro Hei");
  font.setPixelSize(15);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // The sign reaches x 27.5 with its pen width, so text starting at 32 does not touch it; 4 pixels
  // stay free on the right.
  painter.drawText(QRectF(32, 0, kButtonWidth - 36, kButtonHeight), Qt::AlignVCenter | Qt::AlignLeft, text);
  painter.end();
  return image.save(path, "PNG");
}

// A ring with a cross hair: where the lasso will run.
bool DrawCursor(const QString& path) {
  QImage image(kCursorSize, kCursorSize, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(15, 117, 212), 2));
  // No brush has been set, so the ring stays hollow. It is centred on (12, 12), and the four
  // strokes stop short of that point to keep the middle clear.
  painter.drawEllipse(QRectF(4, 4, 16, 16));
  painter.drawLine(QPointF(12, 0), QPointF(12, 8));
  painter.drawLine(QPointF(12, 16), QPointF(12, 24));
  painter.drawLine(QPointF(0, 12), QPointF(8, 12));
  painter.drawLine(QPointF(16, 12), QPointF(24, 12));
  painter.end();
  return image.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: molvra-repair-images <program folder>\n");
    return 2;
  }
  // Set before the application object is built, since the platform is chosen there.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]) + "/images/";
  if (!QDir().mkpath(folder)) return 1;
  const QColor red(204, 51, 51), grey(110, 118, 128);
  // The chain stops at the first image that cannot be saved, and the exit code becomes 1.
  const bool ok = DrawButton(folder + "repair_delete.png", QString::fromUtf8("删除"), red, true) &&
                  DrawButton(folder + "repair_delete_en.png", "Delete", red, true) &&
                  DrawButton(folder + "repair_cancel.png", QString::fromUtf8("取消"), grey, false) &&
                  DrawButton(folder + "repair_cancel_en.png", "Cancel", grey, false) &&
                  DrawCursor(folder + "repair_model.png");
  return ok ? 0 : 1;
}
