/*
 * Paints two kinds of button entirely by hand from the state kept in MolvraButton. The
 * constructors prepare colours, fonts and scaled icons, so paintEvent() only picks a background by
 * state and draws icon and text over it.
 */
#include "widgets/PaintedButtons.h"

#include <QPainter>
#include <QPainterPath>

PatientInfoButton::PatientInfoButton(const QString& text, const QString& iconPath, QWidget* parent)
    : MolvraButton(parent),
      normal_(QColor(247, 247, 247)),
      hovered_(QColor(237, 237, 237)),
      pressed_(QColor(212, 212, 212)),
      icon_(QPixmap(iconPath).scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
      textPen_(QColor(54, 71, 81)) {
  setText(text);
  font_.setPixelSize(14);
  // paintEvent() uses fixed coordinates made for this size, so change both together.
  setFixedSize(180, 40);
}

void PatientInfoButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // Pressed goes before hovered, as both usually hold during a click. In this class hovered_ and
  // pressed_ are colours that hide the base flags, so the state is read through the getters.
  painter.setBrush(IsPressed() ? pressed_ : IsHovered() ? hovered_ : normal_);
  painter.drawRoundedRect(rect(), 4, 4);
  painter.drawPixmap(QRect(8, 8, 24, 24), icon_);
  painter.setPen(textPen_);
  painter.setFont(font_);
  // Text starts at 40: 8 of margin, 24 of icon and 8 of gap.
  painter.drawText(QRect(40, 0, 180, 40), Qt::AlignLeft | Qt::AlignVCenter, text());
}

GrindGumButton::GrindGumButton(const QString& text, const QString& iconPath, QWidget* parent)
    : MolvraButton(parent),
      normal_(QColor(0, 0, 0, 43)),
      hovered_(QColor(255, 255, 255, 43)),
      checkedOrPressed_(QColor(65, 134, 170, 94)),
      textPen_(Qt::white) {
  setText(text);
  setCheckable(true);
  font_.setPixelSize(12);
  SetIcon(iconPath);
}

void GrindGumButton::SetIcon(const QString& iconPath) {
  icon_ = QPixmap(iconPath).scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  update();
}

QSize GrindGumButton::sizeHint() const { return QSize(80, 70); }
// 48 leaves 8 on each side of the 32 wide icon.
QSize GrindGumButton::minimumSizeHint() const { return QSize(48, 70); }

void GrindGumButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(rect(), 8, 8);
  // The checked look wins over hovered and pressed.
  if (isChecked()) {
    painter.fillPath(path, checkedOrPressed_);
    painter.drawRoundedRect(rect(), 8, 8);  // initial pen: the widget's foreground
    painter.setPen(textPen_);
    painter.drawRoundedRect(QRect(1, 1, width() - 1, height() - 1), 8, 8);
  } else {
    painter.fillPath(path, IsPressed() ? checkedOrPressed_ : IsHovered() ? hovered_ : normal_);
  }
  // Centred across: a width of 80 puts the icon at x 24.
  painter.drawPixmap((width() - icon_.width()) / 2, 8, 32, 32, icon_);
  painter.setPen(textPen_);
  painter.setFont(font_);
  // The icon ends at 40, so the text band from 42 leaves a gap of 2, and 9 below it in a height of
  // 70.
  painter.drawText(QRect(0, 42, width(), 19), Qt::AlignCenter, text());
}
