/*
 * Measures and paints the text with the same rectangle, font and flags, so the reported height
 * fits what is drawn. Each resize makes the layout ask for the height again.
 */
#include "widgets/TextWrapLabel.h"

#include <QFontMetrics>
#include <QPainter>

TextWrapLabel::TextWrapLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {}

QSize TextWrapLabel::sizeHint() const {
  if (text_.isEmpty()) return QSize(0, 0);
  const QRect bounds = QFontMetrics(font_).boundingRect(rect(), flags_, text_);
  // The width of 1 leaves the real width to the layout; the height is that of the text wrapped at
  // the current width.
  return QSize(1, bounds.height());
}

QSize TextWrapLabel::minimumSizeHint() const { return sizeHint(); }

void TextWrapLabel::resizeEvent(QResizeEvent* event) {
  // The hint depends on the width, so the layout must drop its cached value or keep the height of
  // the old wrapping.
  updateGeometry();
  QWidget::resizeEvent(event);
}

void TextWrapLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(font_);
  painter.setPen(color_);
  painter.drawText(rect(), flags_, text_);
}

MolvraTextWrapLabel::MolvraTextWrapLabel(const QString& text, QWidget* parent) : TextWrapLabel(text, parent) {
  font_.setPixelSize(13);
  color_ = QColor(255, 255, 255, 171);
}
