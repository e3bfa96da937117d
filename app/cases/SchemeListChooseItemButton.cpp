/*
 * Paints a list button for one plan, with border and name coloured by the checked state and the
 * status line by the review status. The setters store what is to be shown, and those that change
 * visible content request a repaint. The plan's record number and SchemeInfo are only carried
 * along, so that the surrounding list can identify and open the plan.
 */
#include "cases/SchemeListChooseItemButton.h"

#include <QPainter>
#include <QSvgRenderer>

#include "WorkbenchMessageBox.h"

namespace {

// A new pixmap has undefined content, so it is cleared first; otherwise the area around the dot
// would show it.
QPixmap Dot(const QString& resource) {
  QPixmap pixmap(8, 8);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(resource);
  QPainter painter(&pixmap);
  renderer.render(&painter, QRectF(0, 0, 8, 8));
  return pixmap;
}

}  // namespace

// The dots are rendered from SVG once per button here, which spares paintEvent from parsing them
// on each repaint.
SchemeListChooseItemButton::SchemeListChooseItemButton(QWidget* parent)
    : MolvraButton(parent),
      m_borderPen(QColor(234, 234, 234)),
      m_borderCheckedPen(QColor(65, 134, 170)),
      m_checkedBackground(240, 250, 255),
      m_namePen(QColor(0, 0, 0)),
      m_nameCheckedPen(QColor(65, 134, 170)),
      m_redPen(QColor(234, 46, 46)),
      m_greenPen(QColor(77, 165, 171)),
      m_purplePen(QColor(138, 58, 240)),
      m_redDot(Dot(":/images/imageSchemeListItemRed.svg")),
      m_greenDot(Dot(":/images/imageSchemeListItemGreen.svg")),
      m_purpleDot(Dot(":/images/imageSchemeListItemPurple.svg")) {
  setCheckable(true);
  m_nameFont.setPixelSize(15);
  m_statusFont.setPixelSize(12);
}

void SchemeListChooseItemButton::SetSchemeName(const QString& name) {
  m_schemeName = name;
  update();
}

QString SchemeListChooseItemButton::StatusText(int status) {
  switch (status) {
    case 0:
      return WorkbenchText("no verification", "未审核");
    case 1:
      return WorkbenchText("doctor verification passed", "医生审核通过");
    case 2:
      return WorkbenchText("doctor verification failed", "医生审核未通过");
    case 3:
      return WorkbenchText("expert verification passed", "专家审核通过");
    case 4:
      return WorkbenchText("expert verification failed", "专家审核未通过");
    case 5:
      return WorkbenchText("verification passed", "审核通过");
    case 6:
      return WorkbenchText("verification failed", "审核未通过");
    default:
      return QString();
  }
}

// The text is looked up now, in the current language, and kept until the next valid status. A
// value such as 9 after 1 keeps the old wording but loses the green dot, because paintEvent goes
// by the number.
void SchemeListChooseItemButton::SetReviewStatus(int status) {
  m_reviewStatus = status;
  if (status >= 0 && status <= 6) setText(StatusText(status));
  update();
}

// Nothing here is painted, so no update() is needed. The sequence number inside info is held apart
// from the one of SetSeqNum.
void SchemeListChooseItemButton::SetSchemeInfo(int recNum, const SchemeInfo& info) {
  m_recNum = recNum;
  m_info = info;
}

void SchemeListChooseItemButton::GetSchemeInfo(int& recNum, SchemeInfo& info) const {
  recNum = m_recNum;
  info = m_info;
}

QSize SchemeListChooseItemButton::sizeHint() const { return QSize(185, 66); }
QSize SchemeListChooseItemButton::minimumSizeHint() const { return QSize(185, 66); }

void SchemeListChooseItemButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const bool checked = isChecked();
  painter.setPen(checked ? m_borderCheckedPen : m_borderPen);
  painter.setBrush(checked ? m_checkedBackground : QColor(Qt::white));
  // The inset of half a pixel puts the one-pixel border on pixel centres, so it stays sharp and
  // inside the widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8, Qt::AbsoluteSize);

  const QPen& namePen = checked ? m_nameCheckedPen : m_namePen;
  painter.setPen(namePen);
  painter.setFont(m_nameFont);
  painter.drawText(QRect(16, 12, width(), height()), Qt::AlignLeft | Qt::AlignTop, m_schemeName);

  painter.setFont(m_statusFont);
  const QRect dotRect(16, 40, 8, 8);
  const QPixmap* dot = nullptr;
  switch (m_reviewStatus) {
    case 0:
      painter.setPen(m_purplePen);
      dot = &m_purpleDot;
      break;
    case 1:
    case 3:
      painter.setPen(m_greenPen);
      dot = &m_greenDot;
      break;
    case 2:
    case 4:
      painter.setPen(m_redPen);
      dot = &m_redDot;
      break;
    // Statuses 5 and 6 also come here: they have a text but no dot, and take the colour of the
    // name.
    default:
      painter.setPen(namePen);
  }
  if (dot) painter.drawPixmap(dotRect, *dot);
  // Starts 2 pixels to the right of the dot, which spans 16 to 24, and stays there when no dot is
  // drawn.
  painter.drawText(QRect(26, 37, width(), height()), Qt::AlignLeft | Qt::AlignTop, text());
}
