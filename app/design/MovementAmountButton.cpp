/*
 * Paints a whole tab by hand: icon, caption, step badge and, when checked, an underline. The
 * checked state picks between grey and accent colours, and the jaw given at construction picks the
 * icon and caption. The step setters store a number and request a repaint, which reads the badge
 * text anew.
 */
#include "design/MovementAmountButton.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include "IniSetting.h"

MovementAmountButton::MovementAmountButton(bool isUpper, QWidget* parent) : MolvraButton(parent), m_isUpper(isUpper) {
  m_font.setPixelSize(14);
  m_upperNormal = QIcon(":/images/imageMovementUpperBtn_normal.svg").pixmap(14, 14);
  m_upperSelected = QIcon(":/images/imageMovementUpperBtn_selected.svg").pixmap(14, 14);
  m_lowerNormal = QIcon(":/images/imageMovementLowerBtn_normal.svg").pixmap(14, 14);
  m_lowerSelected = QIcon(":/images/imageMovementLowerBtn_selected.svg").pixmap(14, 14);
  m_greyPen = QPen(m_grey);
  m_accentPen = QPen(m_accent);
  m_whitePen = QPen(QColor(255, 255, 255));
  setCheckable(true);
  setFixedSize(210, 40);
}

void MovementAmountButton::SetTotalStep(int total) {
  m_total = total;
  update();
}

void MovementAmountButton::SetCurrentStep(int step) {
  // Capped at the total: step 12 of 10 is shown as 10/10. The initial total is 0, so the total has
  // to be set before the step.
  m_current = std::min(m_total, step);
  update();
}

void MovementAmountButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), Qt::white);
  const bool checked = isChecked();
  painter.drawPixmap(
      20, 13, m_isUpper ? (checked ? m_upperSelected : m_upperNormal) : (checked ? m_lowerSelected : m_lowerNormal));
  const int language = IniSetting::GetLanguage();
  // Languages -1 and 0 give the Chinese caption, others the English one.
  const bool english = language != -1 && language != 0;
  const QString label = m_isUpper ? (english ? "maxillary" : QString::fromUtf8("上颌 移动表"))
                                  : (english ? "mandibular" : QString::fromUtf8("下颌 移动表"));
  painter.setFont(m_font);
  painter.setPen(checked ? m_accentPen : m_greyPen);
  painter.drawText(QRect(44, 0, 80, height()), Qt::AlignLeft | Qt::AlignVCenter, label);
  QPainterPath badge;
  // A radius of half the 24-pixel height gives fully round ends.
  badge.addRoundedRect(QRectF(134, 8, 54, 24), 12, 12);
  painter.fillPath(badge, checked ? m_accent : m_grey);
  painter.setPen(m_whitePen);
  painter.drawText(QRect(134, 8, 54, 24), Qt::AlignCenter, BadgeText());
  if (checked) painter.fillRect(QRect(20, height() - 2, width() - 40, 2), m_accent);
}
