#include "widgets/RoundedMask.h"

#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <cmath>

QBitmap MakeRoundedMask(const QSize& size, int radius, double scale) {
  const int w = static_cast<int>(std::lround(size.width() * scale));
  const int h = static_cast<int>(std::lround(size.height() * scale));
  if (w <= 0 || h <= 0) return QBitmap();
  QBitmap bitmap(w, h);
  bitmap.fill(Qt::white);
  {
    QPainter painter(&bitmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::HighQualityAntialiasing);
    painter.setPen(Qt::SolidLine);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(bitmap.rect(), radius * scale, radius * scale, Qt::AbsoluteSize);
  }
  const QPixmap scaled = QPixmap(bitmap).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return QBitmap(scaled);
}

void PaintRoundedWindow(QWidget* window, int radius) {
  QStyleOption option;
  option.initFrom(window);
  QPainter painter(window);
  window->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, window);
  QBitmap mask(window->size());
  mask.fill(Qt::color0);
  QPainter maskPainter(&mask);
  maskPainter.setRenderHint(QPainter::Antialiasing);
  maskPainter.setPen(Qt::NoPen);
  maskPainter.setBrush(Qt::color1);
  maskPainter.drawRoundedRect(window->rect(), radius, radius, Qt::AbsoluteSize);
  window->setMask(mask);
}
