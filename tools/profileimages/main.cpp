// Draws the teeth profile's overbite and overjet pictures into
// <folder>/images/: {origin,final}_{overbite,overjet}[_en].png (200 x 90), a
// caption over an upper and a lower incisor in profile with the measure marked.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace {

// The drawing code uses fixed pixel positions chosen for this 200 x 90 canvas, with y growing
// downward, so a new size means moving the teeth, guides and caption too.
constexpr int kWidth = 200;
constexpr int kHeight = 90;

// An incisor crown in profile: the edge at (x, y), the crown rising (upper) or
// falling (lower) from it, facing the lip to the left.
QPainterPath Incisor(double x, double y, bool upper) {
  // Since y grows downward, -1 sends the upper crown up from its edge: with the edge at y 52 the
  // crown ends at 52 - 42 = 10. The lower one, from 40, ends at 82, so both stay inside the
  // 90-pixel height.
  const double s = upper ? -1 : 1;
  QPainterPath path;
  path.moveTo(x, y);
  path.cubicTo(x - 10, y + s * 12, x - 12, y + s * 30, x - 6, y + s * 42);
  path.lineTo(x + 14, y + s * 42);
  path.cubicTo(x + 14, y + s * 26, x + 8, y + s * 8, x, y);
  return path;
}

// Draws a double-headed arrow with the painter's current pen, so the caller sets colour and line
// style first.
void Arrow(QPainter& painter, QPointF from, QPointF to) {
  painter.drawLine(from, to);
  // The divisor is at least 1, so two equal points give a zero direction instead of a division by
  // zero.
  const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
  const QPointF n(-d.y(), d.x());
  for (const QPointF& end : {from, to}) {
    // Each head must open towards the other end, so the direction is reversed at the far one. From
    // (76, 40) to (76, 52), the head at the start runs to (73, 45) and (79, 45).
    const QPointF in = end == from ? d : -d;
    painter.drawLine(end, end + in * 5 + n * 3);
    painter.drawLine(end, end + in * 5 - n * 3);
  }
}

bool Draw(const QString& path, const QString& caption, bool overbite, bool final) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32);
  image.fill(QColor(255, 255, 255, 230));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(180, 186, 192), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(0.5, 0.5, kWidth - 1, kHeight - 1), 6, 6);

  // Upper incisor in front of and over the lower one.
  const QPointF upperEdge(44, 52), lowerEdge(56, 40);
  painter.setPen(QPen(QColor(90, 96, 104), 1.2));
  painter.setBrush(QColor(245, 240, 225));
  // The lower tooth goes first because later painting covers earlier: where the crowns overlap,
  // the upper one hides it.
  painter.drawPath(Incisor(lowerEdge.x(), lowerEdge.y(), false));
  painter.setBrush(QColor(252, 248, 236));
  painter.drawPath(Incisor(upperEdge.x(), upperEdge.y(), true));

  // The teeth stand in the same place in the initial and final pictures; only this colour and the
  // caption differ.
  const QColor mark = final ? QColor(15, 117, 212) : QColor(214, 96, 36);
  painter.setPen(QPen(mark, 1.5));
  if (overbite) {
    painter.setPen(QPen(mark, 1, Qt::DashLine));
    painter.drawLine(QPointF(30, upperEdge.y()), QPointF(80, upperEdge.y()));
    painter.drawLine(QPointF(30, lowerEdge.y()), QPointF(80, lowerEdge.y()));
    // Back to a solid pen, or the arrow would be dashed like the guide lines. It spans 52 - 40 =
    // 12 pixels.
    painter.setPen(QPen(mark, 1.5));
    Arrow(painter, QPointF(76, lowerEdge.y()), QPointF(76, upperEdge.y()));
  } else {
    painter.setPen(QPen(mark, 1, Qt::DashLine));
    painter.drawLine(QPointF(upperEdge.x(), 14), QPointF(upperEdge.x(), 80));
    painter.drawLine(QPointF(lowerEdge.x(), 14), QPointF(lowerEdge.x(), 80));
    painter.setPen(QPen(mark, 1.5));
    Arrow(painter, QPointF(upperEdge.x(), 76), QPointF(lowerEdge.x(), 76));
  }

  QFont font("WenQuanYi Micro Hei");
  font.setPixelSize(24);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(40, 44, 50));
  // The guides end at x 80 at the latest, so text from 88 stays clear of them; long captions wrap
  // within 110 pixels.
  painter.drawText(QRectF(88, 0, kWidth - 90, kHeight), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, caption);
  painter.end();
  return image.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: molvra-profile-images <program folder>\n");
    return 2;
  }
  // Must come before the application object, which picks its platform plugin when constructed;
  // offscreen lets the tool run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]) + "/images/";
  if (!QDir().mkpath(folder)) return 1;
  struct Picture {
    const char* name;
    const char* chinese;
    const char* english;
    bool overbite;
    bool final;
  };
  const Picture pictures[] = {
      {"origin_overbite", "初始覆合", "Initial overbite", true, false},
      {"origin_overjet", "初始覆盖", "Initial overjet", false, false},
      {"final_overbite", "最终覆合", "Final overbite", true, true},
      {"final_overjet", "最终覆盖", "Final overjet", false, true},
  };
  bool ok = true;
  for (const Picture& p : pictures) {
    // Once one picture fails, ok stays false and the rest are skipped; those already saved remain.
    ok = ok && Draw(folder + p.name + ".png", QString::fromUtf8(p.chinese), p.overbite, p.final);
    ok = ok && Draw(folder + p.name + "_en.png", QString::fromUtf8(p.english), p.overbite, p.final);
  }
  return ok ? 0 : 1;
}
