/*
 * Styles a horizontal slider and fixes its preferred and minimum size at the same 320 x 22.
 */
#include "design/SectionSlider.h"

SectionSlider::SectionSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  // The handle's negative margins let it reach past the groove: 4 + 10 + 10 = 24 px high, matching
  // its width.
  setStyleSheet(
      "QSlider::groove:horizontal{height:4px;border:none;}"
      "QSlider::handle:horizontal{width:24px;image:url(:/images/sliderHandle.svg);"
      "margin-top:-10px;margin-bottom:-10px;margin-left:-4px;}"
      "QSlider::sub-page:horizontal{background:rgb(159,165,169);border-radius:2px;}"
      "QSlider::add-page:horizontal{background:rgb(159,165,169);border-radius:2px;}");
}

QSize SectionSlider::sizeHint() const { return QSize(320, 22); }
QSize SectionSlider::minimumSizeHint() const { return QSize(320, 22); }

void SectionSlider::resizeEvent(QResizeEvent* event) {
  updateGeometry();
  QSlider::resizeEvent(event);
}
