/*
 * Paints a checkable jaw tab by hand, choosing one of four pixmaps from the jaw and the checked
 * state. The jaw is fixed at construction, while the checked state is read from the base class on
 * each paint.
 */
#include "design/StepDisplayButton.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPainter>

StepDisplayButton::StepDisplayButton(const bool& isUpper, QWidget* parent) : QToolButton(parent), m_isUpper(isUpper) {
  setCheckable(true);
  setFixedSize(100, 40);
  m_font.setPixelSize(14);
  // Rendering the icons once here keeps SVG loading out of paintEvent.
  m_upperNormal = QIcon(":/images/imageMovementUpperBtn_normal.svg").pixmap(14, 14);
  m_upperSelected = QIcon(":/images/imageMovementUpperBtn_selected.svg").pixmap(14, 14);
  m_lowerNormal = QIcon(":/images/imageMovementLowerBtn_normal.svg").pixmap(14, 14);
  m_lowerSelected = QIcon(":/images/imageMovementLowerBtn_selected.svg").pixmap(14, 14);
}

void StepDisplayButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), Qt::white);
  const bool checked = isChecked();
  const QPixmap& icon =
      m_isUpper ? (checked ? m_upperSelected : m_upperNormal) : (checked ? m_lowerSelected : m_lowerNormal);
  painter.drawPixmap(20, 13, icon);
  painter.setFont(m_font);
  painter.setPen(checked ? m_checkedColor : m_normalColor);
  const QString text = m_isUpper ? QCoreApplication::translate("StepDisplayButton", "Upper")
                                 : QCoreApplication::translate("StepDisplayButton", "Lower");
  painter.drawText(QRect(44, 0, 148, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
  // At the fixed size of 100 by 40 the underline is 60 wide, starts at x 20 and covers the bottom
  // two pixel rows.
  if (checked) painter.fillRect(QRect(20, height() - 2, width() - 40, 2), m_checkedColor);
}
