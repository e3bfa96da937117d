/*
 * Paints a fixed-size card button with an icon, a title and a description. The constructor
 * prepares the brushes, fonts and icon once, so paintEvent only picks a background from the base
 * class's hover and press state and draws.
 */
#include "net/MainPageButton.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "SharedHelpers.h"

namespace {

QBrush VerticalGradient(const QColor& top, const QColor& bottom) {
  // The gradient runs over 100 px, the fixed height set in the constructor; change both together.
  QLinearGradient gradient(0, 0, 0, 100);
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  return QBrush(gradient);
}

}  // namespace

MainPageButton::MainPageButton(const QString& title, const QString& description, const QString& iconPath,
                               QWidget* parent)
    : MolvraButton(parent),
      m_normalBrush(VerticalGradient(QColor(236, 240, 242), QColor(201, 226, 238))),
      m_hoverBrush(VerticalGradient(QColor(255, 255, 255), QColor(213, 241, 255))),
      m_pressedBrush(QColor(0, 0, 0, 44)),
      m_borderPen(QColor(0, 0, 0, 44)),
      m_title(title),
      m_titlePen(QColor(54, 71, 81, 255)),
      m_description(description),
      m_descriptionPen(QColor(54, 71, 81, 172)) {
  m_titleFont.setPixelSize(24);
  m_descriptionFont.setPixelSize(16);
  // An SVG is rendered at 48 x 48 directly; other images are stretched to it, whatever their
  // proportions.
  m_icon = iconPath.endsWith(".svg")
               ? RenderScaledPixmap(iconPath, QSize(48, 48))
               : QPixmap(iconPath).scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  setFixedSize(384, 100);
}

void MainPageButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 16, 16);
  // Pressed wins over hovered: the hover look is darkened by black at alpha 44 of 255, about 17
  // percent.
  if (pressed_) {
    painter.fillPath(path, m_hoverBrush);
    painter.fillPath(path, m_pressedBrush);
  } else {
    painter.fillPath(path, hovered_ ? m_hoverBrush : m_normalBrush);
  }
  painter.setPen(m_borderPen);
  painter.drawRoundedRect(rect(), 16, 16);

  painter.setFont(m_titleFont);
  painter.setPen(m_titlePen);
  // Text starts at 88: 20 px margin, 48 px icon, 20 px gap. The icon's top is (100 - 48) / 2 = 26.
  painter.drawText(QRect(88, 22, width() - 88, 34), m_title);
  painter.setFont(m_descriptionFont);
  painter.setPen(m_descriptionPen);
  painter.drawText(QRect(88, 58, width() - 88, 22), m_description);
  painter.drawPixmap(20, 26, m_icon);
}
