/*
 * Draws the hint bubble with its two buttons and turns mouse releases on them into signals.
 * SetHintText measures the hint and derives the height and both button rectangles from it.
 * Painting, hovering and clicking read those same rectangles, so what is drawn and what reacts
 * agree; before the first call they are null and neither button is drawn or hit.
 */
#include "wizard/NavigateWidget.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

NavigateWidget::NavigateWidget(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt sends move events only while a mouse button is held, and hovering would
  // go unnoticed.
  setMouseTracking(true);
  m_hintFont.setPixelSize(15);
  m_buttonFont.setPixelSize(13);
  resize(430, 100);
}

void NavigateWidget::SetHintText(QString text) {
  m_hint = text;
  m_hintRect = QFontMetrics(m_hintFont).boundingRect(QRect(0, 0, kHintWidth, 0), kHintFlags, m_hint);
  // The 82 pixels are 20 above the hint, 12 below it, 30 for the buttons and 20 under them. A hint
  // 36 high gives a height of 118, with the buttons starting at 68.
  resize(430, m_hintRect.height() + 82);
  m_prevRect = QRect(48, height() - 50, 163, 30);
  m_nextRect = QRect(width() - 211, height() - 50, 163, 30);
  emit ResizeNavigateWidget();
  update();
}

void NavigateWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Rounded top corners, square bottom ones.
  QPainterPath background;
  const double w = width();
  const double h = height();
  background.moveTo(0, h);
  background.lineTo(0, 12);
  // Qt counts angles anticlockwise from three o'clock, so going from 180 by -90 runs clockwise
  // from the left edge to the top. The 24-pixel square gives a radius of 12.
  background.arcTo(QRectF(0, 0, 24, 24), 180, -90);
  background.lineTo(w - 12, 0);
  background.arcTo(QRectF(w - 24, 0, 24, 24), 90, -90);
  background.lineTo(w, h);
  background.closeSubpath();
  painter.fillPath(background, m_background);

  painter.setFont(m_hintFont);
  painter.setPen(m_textPen);
  painter.drawText(QRect(48, 20, kHintWidth, m_hintRect.height()), kHintFlags, m_hint);

  const auto drawButton = [&](const QRect& rect, int style, bool hovered, bool pressed, const QString& text) {
    if (rect.isNull()) return;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), 4, 4);
    DrawButtonBackground(painter, path, style, hovered, pressed);
    painter.setFont(m_buttonFont);
    painter.setPen(m_textPen);
    painter.drawText(rect, Qt::AlignCenter, text);
  };
  drawButton(m_nextRect, m_nextStyle, m_nextHovered, m_nextPressed, m_nextText);
  drawButton(m_prevRect, m_prevStyle, m_prevHovered, m_prevPressed, m_prevText);
}

void NavigateWidget::DrawButtonBackground(QPainter& painter, const QPainterPath& path, int style, bool hovered,
                                          bool pressed) {
  const QBrush* fills[3][3] = {{&m_style0Normal, &m_style0Hover, &m_style0Pressed},
                               {&m_style1Normal, &m_style1Hover, &m_style1Pressed},
                               {&m_style2Normal, &m_style2Hover, &m_style2Pressed}};
  // Guards the table lookup below, since the setters accept any number.
  if (style < 0 || style > 2) return;
  // Pressed outranks hovered, as the mouse is normally over a button while pressing it.
  const int state = pressed ? 2 : (hovered ? 1 : 0);
  painter.fillPath(path, *fills[style][state]);
  if (style == 2) painter.strokePath(path, m_style2Outline);
}

void NavigateWidget::mouseMoveEvent(QMouseEvent* event) {
  m_prevHovered = m_prevRect.contains(event->pos());
  m_nextHovered = m_nextRect.contains(event->pos());
  update();
  QWidget::mouseMoveEvent(event);
}

// Only changes the look of the button; the step signal waits for the release.
void NavigateWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    if (m_prevRect.contains(event->pos()))
      m_prevPressed = true;
    else if (m_nextRect.contains(event->pos()))
      m_nextPressed = true;
    update();
  }
  QWidget::mousePressEvent(event);
}

void NavigateWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Cleared wherever the release happens, and before the signal, so a receiver that lays out the
    // next step does not repaint a pressed button.
    m_prevPressed = false;
    m_nextPressed = false;
    update();
    if (m_prevRect.contains(event->pos()))
      emit PressedPrevStepButton();
    else if (m_nextRect.contains(event->pos()))
      emit PressedNextStepButton();
  }
  QWidget::mouseReleaseEvent(event);
}
