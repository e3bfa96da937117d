/*
 * Cycles through a list of pictures and paints the current one with an indicator bar over it.
 * SetPixmapList stores the list, goes back to the first picture and starts the timer; each tick
 * moves m_current on and asks for a repaint. paintEvent reads the same list and index, so
 * m_current must stay inside the list whenever it is not empty.
 */
#include "net/PictureLoopDisplayWidget.h"

#include <QPainter>
#include <QPainterPath>

PictureLoopDisplayWidget::PictureLoopDisplayWidget(QWidget* parent)
    : QWidget(parent),
      m_barBrush(QColor(0, 0, 0, 44)),
      m_currentBrush(QColor(255, 255, 255, 255)),
      m_otherBrush(QColor(255, 255, 255, 69)),
      m_timer(this) {
  connect(&m_timer, &QTimer::timeout, this, &PictureLoopDisplayWidget::OnTimeout);
}

void PictureLoopDisplayWidget::SetPixmapList(const QList<QPixmap>& pixmaps) {
  m_pixmaps = pixmaps;
  m_current = 0;
  // Starting a running timer restarts it, so the first picture of a new list gets its full 6 s.
  m_timer.start(6000);
  update();
}

// Matches the steps in paintEvent: 8 px lead, 40 for the current pill and 20 for each other dot,
// gaps included. Three pictures give 8 + 40 + 2 * 20 = 88.
double PictureLoopDisplayWidget::GetIndicatorWidth() const { return 20.0 * m_pixmaps.size() + 28; }

QList<QPixmap> PictureLoopDisplayWidget::BannerForLanguage(int language) {
  const bool english = language != -1 && language != 0;
  return {QPixmap(english ? ":/images/bannerLoop1_en.png" : ":/images/bannerLoop1.png")};
}

void PictureLoopDisplayWidget::OnTimeout() {
  if (m_pixmaps.isEmpty()) return;
  ++m_current;
  if (m_current >= m_pixmaps.size()) m_current = 0;
  update();
}

namespace {

// A horizontal pill: half circles of the full height at both ends.
QPainterPath Pill(double x, double y, double width, double height) {
  QPainterPath path;
  path.addRoundedRect(QRectF(x, y, width, height), height / 2, height / 2);
  return path;
}

}  // namespace

void PictureLoopDisplayWidget::paintEvent(QPaintEvent* event) {
  if (m_pixmaps.isEmpty()) {
    QWidget::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPixmap& picture = m_pixmaps[m_current];
  // The picture is stretched to the widget's rectangle; its aspect ratio is not kept.
  painter.drawPixmap(rect(), picture, picture.rect());

  const double barWidth = GetIndicatorWidth();
  const int x0 = static_cast<int>((width() - barWidth) * 0.5);
  const int y0 = height() - 54;
  painter.fillPath(Pill(x0, y0, barWidth, 24), m_barBrush);
  double x = x0 + 8;
  for (int i = 0; i < m_pixmaps.size(); ++i) {
    if (i == m_current) {
      painter.fillPath(Pill(x, y0 + 6, 32, 12), m_currentBrush);
      x += 40;
    } else {
      QPainterPath dot;
      dot.addEllipse(QRectF(x, y0 + 6, 12, 12));
      painter.fillPath(dot, m_otherBrush);
      x += 20;
    }
  }
}
