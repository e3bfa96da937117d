/*
 * Shows a picture with a crop frame and darkens what lies outside it. The frame is a child widget
 * whose geometry drives both the dimming and the cropped result. Top-left alignment without
 * scaling keeps label and picture coordinates equal.
 */
#include "net/ImageShowLabel.h"

#include <QPainter>
#include <QPainterPath>

#include "net/CropBox.h"

ImageShowLabel::ImageShowLabel(QWidget* parent) : QLabel(parent), m_cropBox(new CropBox(this)) {
  m_cropBox->resize(100, 100);
  m_cropBox->move(0, 0);
  m_cropBox->show();
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void ImageShowLabel::SetImage(const QPixmap& pixmap) {
  m_pixmap = pixmap;
  setPixmap(pixmap);
}

QPixmap ImageShowLabel::GetCroppedPixmap() const { return m_pixmap.copy(m_cropBox->geometry()); }

void ImageShowLabel::SetCropMode(int mode) {
  m_cropBox->SetMode(mode);
  update();
}

void ImageShowLabel::SetCropRatioMode(int mode) { m_cropBox->SetRatioMode(mode); }

void ImageShowLabel::SetCropBoxSize(int width, int height, bool fixed) {
  if (fixed)
    m_cropBox->resize(width, height);
  else
    m_cropBox->resize(100, 100);
  const QRect box = m_cropBox->geometry();
  // For example, a box at x 250 and 100 wide on a label 300 wide would end at 350, so it returns
  // to the corner.
  if (box.x() + box.width() > this->width() || box.y() + box.height() > this->height()) m_cropBox->move(0, 0);
  m_cropBox->SetFixed(fixed);
  update();
}

void ImageShowLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Dimming starts 2 pixels inside the frame: a 100 x 100 box at 0,0 leaves 96 x 96 clear from
  // 2,2, while the crop takes the full 100 x 100.
  const QRect inner = m_cropBox->geometry().adjusted(2, 2, -2, -2);
  QPainterPath outside;
  outside.addRect(rect());
  QPainterPath shape;
  if (m_cropBox->Mode() == 1)
    shape.addEllipse(inner);
  else
    shape.addRect(inner);
  painter.fillPath(outside.subtracted(shape), QColor(0, 0, 0, 100));
}
