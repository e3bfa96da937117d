/*
 * Paints the current movie frame itself in place of QLabel's own painting, so text or a still
 * pixmap set on the label is not drawn.
 */
#include "design/AntialiasingMovieLabel.h"

#include <QMovie>
#include <QPainter>

AntialiasingMovieLabel::AntialiasingMovieLabel(QWidget* parent) : QLabel(parent) {}

void AntialiasingMovieLabel::paintEvent(QPaintEvent*) {
  QMovie* current = movie();
  if (!current || !current->isValid()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QPixmap frame = current->currentPixmap();
  // Aspect ratio is ignored: a square frame is stretched in a wide label.
  if (hasScaledContents())
    painter.drawPixmap(0, 0, frame.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  else
    painter.drawPixmap(0, 0, frame);
}
