/*
 * Paints one tile of the extraction chart from a state code. SetState stores the code, decides
 * whether the button can be clicked and asks for a repaint; paintEvent then picks brushes, icon
 * and number font from that code and, for some codes, from the hover and press state of the base
 * button. Fonts and icons are prepared once in the constructor, so painting only draws.
 */
#include "design/ExtractToothButton.h"

#include <QPainter>
#include <QPainterPath>

#include "WorkbenchMessageBox.h"
#include "widgets/IconPixmap.h"

namespace {
constexpr int kRadius = 8;
constexpr int kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
QFont PixelFont(int size) {
  QFont font;
  font.setPixelSize(size);
  return font;
}
}  // namespace

ExtractToothButton::ExtractToothButton(const QString& text, QWidget* parent)
    : MolvraButton(parent),
      m_largeFont(PixelFont(20)),
      m_smallFont(PixelFont(12)),
      m_typedFont(PixelFont(16)),
      m_markFont(PixelFont(7)) {
  setText(text);
  setFixedSize(40, 40);
  m_extractPixmap = IconPixmap(":/images/ico_tooth_state_extract.png", 16, 16);
  m_missingPixmap = IconPixmap(":/images/ico_tooth_state_missing.png", 14, 14);
  m_extractedPixmap = IconPixmap(":/images/imageExtractToothRed.svg", 14, 14);
}

void ExtractToothButton::SetState(const int& state) {
  // Masking out the value 4 leaves zero for the codes 0 and 4 alone, so just those two disable the
  // button: 4 gives 0, while 5 gives 1 and 6 gives 2.
  setEnabled((state & ~4) != 0);
  m_state = state;
  update();
}

void ExtractToothButton::PaintTile(QPainter& painter, const QBrush& brush) {
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
  painter.fillPath(path, brush);
}

void ExtractToothButton::PaintBorder(QPainter& painter, const QPen& pen) {
  painter.save();
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // The half-pixel inset keeps the 1-px line inside the widget: on a 40 px tile it is centred on
  // 0.5 and 39.5, so its outer half is not cut off at the edge.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  painter.restore();
}

void ExtractToothButton::PaintNumber(QPainter& painter, const QPen& pen, const QFont& font, const QRect& area) {
  painter.setPen(pen);
  painter.setFont(font);
  painter.drawText(area, kCentred, text());
}

void ExtractToothButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const int w = width();
  // The strip under the icon: the 14 px icon starts at 7 and ends at 21, and the number is centred
  // in the 17 px from 23 to 40.
  const QRect below(0, 23, w, height() - 23);
  switch (m_state) {
    case 0:
      PaintTile(painter, m_noneBrush);
      PaintNumber(painter, m_noneTextPen, m_largeFont, rect());
      break;
    case 6:
      if (IsPressed()) {
        PaintTile(painter, m_pressBrush);
        painter.drawPixmap((w - 16) / 2, (height() - 16) / 2, 16, 16, m_extractPixmap);
      } else if (IsHovered()) {
        PaintTile(painter, m_hoverBrush);
        PaintBorder(painter, m_whitePen);
      } else {
        PaintTile(painter, m_idleBrush);
        PaintBorder(painter, m_borderPen);
      }
      PaintNumber(painter, m_whitePen, m_largeFont, rect());
      break;
    case 4:
      PaintTile(painter, m_idleBrush);
      painter.drawPixmap((w - 14) / 2, 7, 14, 14, m_missingPixmap);
      PaintNumber(painter, m_missingTextPen, m_smallFont, below);
      break;
    case 5:
      PaintTile(painter, IsPressed() ? m_extractedPressBrush : IsHovered() ? m_extractedHoverBrush : m_extractedBrush);
      painter.drawPixmap((w - 14) / 2, 7, 14, 14, m_extractedPixmap);
      PaintNumber(painter, m_whitePen, m_smallFont, below);
      break;
    case 1:
    case 2:
    case 3: {
      PaintTile(painter, m_typedBrush);
      PaintBorder(painter, IsHovered() ? m_whitePen : m_borderPen);
      PaintNumber(painter, m_whitePen, m_typedFont, QRect((w - 18) / 2, 7, 18, 18));
      const bool english = WorkbenchIsEnglish();
      // Code 1 keeps this first mark; 2 and 3 replace it.
      QString mark = WorkbenchText("IMP", "种");
      if (m_state == 2) mark = WorkbenchText("CWN", "冠");
      if (m_state == 3) mark = WorkbenchText("BDG", "桥");
      painter.setPen(QColor(0, 0, 0));
      painter.setFont(m_markFont);
      const QRect markArea((w - 18) / 2, 27, 18, 12);
      if (english)
        painter.drawText(markArea, mark);
      else
        painter.drawText(markArea, kCentred, mark);
      break;
    }
    default:
      // A code outside 0 to 6 paints nothing.
      break;
  }
}
