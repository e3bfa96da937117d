/*
 * Paints one chart cell from a single integer state. SetToothState only stores the state and asks
 * for a repaint; paintEvent then derives background, number pen, icon and tag from it and from the
 * hover flag. Fonts, icons and tag texts are prepared once in the constructor, and the cell
 * geometry comes from the scaled constants, so a paint does no loading or scaling up front.
 */
#include "wizard/ToothStateButton.h"

#include <QPainter>
#include <QPainterPath>

#include "WorkbenchMessageBox.h"
#include "widgets/ScaleFactor.h"

namespace {

// The chart's cells are drawn at a fixed enlargement of their base sizes.
constexpr float kScale = 1.55f;
// The cast drops the fraction: 24 gives 37.2 and so 37, 18 gives 27.9 and so 27.
int Scaled(int base) { return static_cast<int>(base * kScale); }

const int kCell = Scaled(24);
const int kRadius = Scaled(4);
const int kTagHeight = Scaled(12);
const int kIcon = Scaled(18);
// Must hold the cell and the tag below it: the tag starts at 35 and is 18 high, so it ends at 53
// within these 55.
const int kHintHeight = Scaled(36);

QPixmap Icon(const char* resource, double scaleFactor) {
  // With a factor of 1.5 the pixmap is 40 pixels wide, while paintEvent still draws it into a
  // 27-unit rectangle.
  const int side = static_cast<int>(kIcon * scaleFactor);
  return QPixmap(resource).scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// These three states also index m_tags after subtracting 1, so the range and the list must change
// together.
bool IsRestoration(int state) { return state >= 1 && state <= 3; }

}  // namespace

ToothStateButton::ToothStateButton(int fdi, QWidget* parent)
    : MolvraButton(parent),
      m_numberPen(QColor(54, 71, 81)),
      m_highlightPen(QColor(224, 106, 40)),
      m_tagPen(QColor(122, 107, 251)),
      m_ordinaryHover(255, 255, 255, 130),
      m_extractHover(255, 196, 196, 130),
      m_extract(255, 196, 196, 68),
      m_restoredHover(255, 227, 211, 130),
      m_missing(227, 227, 227, 118),
      m_restored(255, 227, 211, 68),
      m_fdi(fdi),
      m_scaleFactor(GetScaleFactor()) {
  m_numberFont.setPixelSize(Scaled(13));
  m_tagFont.setPixelSize(9);
  m_missingIcon = Icon(":/images/ico_tooth_state_missing.png", m_scaleFactor);
  m_extractIcon = Icon(":/images/ico_tooth_state_extract.png", m_scaleFactor);
  // The language is read once: the painting runs often.
  m_tags << WorkbenchText("implant", "种") << WorkbenchText("crown", "冠") << WorkbenchText("bridge", "桥");
  setText(QString::number(fdi));
}

void ToothStateButton::SetToothState(int state) {
  m_state = state;
  update();
}

QSize ToothStateButton::sizeHint() const { return QSize(kCell, kHintHeight); }
QSize ToothStateButton::minimumSizeHint() const { return QSize(kCell, kHintHeight); }

void ToothStateButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect cell(0, 0, kCell, kCell);

  QColor fill;  // invalid: no background
  const bool hovered = IsHovered();
  if (IsRestoration(m_state))
    fill = hovered ? m_restoredHover : m_restored;
  else if (m_state == 4)
    fill = m_missing;
  else if (m_state == 5)
    fill = hovered ? m_extractHover : m_extract;
  else if (m_state == 6 && hovered)
    fill = m_ordinaryHover;
  // An ordinary tooth that is not hovered gets here without a colour, as does a state outside 1 to
  // 6.
  if (fill.isValid()) {
    QPainterPath path;
    path.addRoundedRect(cell, kRadius, kRadius);
    painter.fillPath(path, fill);
  }

  painter.setFont(m_numberFont);
  if (IsRestoration(m_state))
    painter.setPen(m_highlightPen);
  else if (m_state >= 4 && m_state <= 6)
    painter.setPen(m_numberPen);
  painter.drawText(cell, Qt::AlignCenter, text());

  const QRect icon(3, 3, kIcon, kIcon);
  if (m_state == 4) painter.drawPixmap(icon, m_missingIcon);
  if (m_state == 5) painter.drawPixmap(icon, m_extractIcon);

  if (IsRestoration(m_state)) {
    // Starts 2 units above the cell's lower edge, so the tag overlaps the background.
    const QRect tag(1, kCell - 2, kCell - 2, kTagHeight);
    painter.setPen(m_tagPen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(tag, kRadius, kRadius);
    painter.setFont(m_tagFont);
    painter.drawText(tag, Qt::AlignCenter, m_tags[m_state - 1]);
  }
}
