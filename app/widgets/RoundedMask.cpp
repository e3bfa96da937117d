#include "widgets/RoundedMask.h"

#include <QEvent>
#include <QPainter>
#include <QRect>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>
#include <cmath>

QRegion MakeRoundedMask(const QSize& size, int radius) {
  const int w = size.width(), h = size.height();
  if (w <= 0 || h <= 0) return QRegion();
  const double r = std::max(0.0, std::min({double(radius), w / 2.0, h / 2.0}));
  const int band = static_cast<int>(std::ceil(r));
  // A pixel is inside when its centre is: one span per row of the corner
  // bands, one rectangle between them. Painting an antialiased bitmap of the
  // whole window for this took most of a frameless window's set-up.
  QRegion region(0, band, w, std::max(0, h - 2 * band));
  for (int y = 0; y < band; ++y) {
    const double dy = r - (y + 0.5);
    const double inset = r - std::sqrt(std::max(0.0, r * r - dy * dy));
    const int x0 = std::max(0, static_cast<int>(std::ceil(inset - 0.5)));
    if (2 * x0 >= w) continue;
    region += QRect(x0, y, w - 2 * x0, 1);
    region += QRect(x0, h - 1 - y, w - 2 * x0, 1);
  }
  return region;
}

namespace {

class RoundedCorners : public QObject {
 public:
  RoundedCorners(QWidget* window, int radius) : QObject(window), m_radius(radius) {
    window->installEventFilter(this);
    window->setMask(MakeRoundedMask(window->size(), radius));
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      auto* window = static_cast<QWidget*>(watched);
      window->setMask(MakeRoundedMask(window->size(), m_radius));
    }
    return false;
  }

 private:
  int m_radius;
};

}  // namespace

void KeepRoundedCorners(QWidget* window, int radius) { new RoundedCorners(window, radius); }

void PaintStyledBackground(QWidget* window) {
  QStyleOption option;
  option.initFrom(window);
  QPainter painter(window);
  window->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, window);
}
