/*
 * Paints the header cells of the case list and turns clicks on them into signals. The base cell
 * draws background, separator and elided text; the two derived cells call it first and then draw
 * their picture into the room they reserved at the right. Neither sorts nor filters itself: the
 * date cell keeps its place in the sort cycle and the status cell reports the click.
 */
#include "cases/PatientListViewHeader.h"

#include <QFontMetrics>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

#include "cases/CaseStateFilterWidget.h"

PatientListViewHeader::PatientListViewHeader(const QString& text, QWidget* parent)
    : MolvraButton(parent),
      m_text(text),
      m_separatorPen(QColor(235, 235, 235)),
      m_textPen(QColor(0, 0, 0, 217)),
      m_background(QColor(250, 250, 250)) {
  m_font.setPixelSize(14);
  setFixedHeight(48);
}

void PatientListViewHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), m_background);
  painter.setPen(m_separatorPen);
  painter.drawLine(0, 12, 0, height() - 12);
  painter.setPen(m_textPen);
  painter.setFont(m_font);
  // The text gets what is left between the 14 pixel margin and the picture's room: a 200 pixel
  // wide cell with room 27 leaves 159.
  const QRect textRect(14, 0, width() - 14 - m_pictureRoom, height());
  const QString shown = QFontMetrics(m_font).elidedText(m_text, Qt::ElideRight, textRect.width());
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

ViewHeaderSubmitTime::ViewHeaderSubmitTime(const QString& text, QWidget* parent)
    : PatientListViewHeader(text, parent),
      m_upNormal(QIcon(":/images/imagePatientViewHeaderArrowUp_normal.svg").pixmap(11, 11)),
      m_downNormal(QIcon(":images/imagePatientViewHeaderArrowDown_normal.svg").pixmap(11, 11)),
      m_upActive(QIcon(":/images/imagePatientViewHeaderArrowUp_active.svg").pixmap(11, 11)),
      m_downActive(QIcon(":/images/imagePatientViewHeaderArrowDown_active.svg").pixmap(11, 11)) {
  SetPictureRoom(27);
}

void ViewHeaderSubmitTime::paintEvent(QPaintEvent* event) {
  PatientListViewHeader::paintEvent(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // At the fixed height of 48 the up arrow starts at y 13 and the down arrow at y 22. Both begin
  // 25 pixels from the right edge, inside the reserved 27.
  painter.drawPixmap(width() - 25, height() / 2 - 11, 11, 11, m_sortState == 1 ? m_upActive : m_upNormal);
  painter.drawPixmap(width() - 25, height() / 2 - 2, 11, 11, m_sortState == 2 ? m_downActive : m_downNormal);
}

void ViewHeaderSubmitTime::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Clicks cycle none, ascending, descending, none. The state changes before the signal, so a
    // slot that calls SortState() sees the new value. These numbers are not the modes of
    // PatientListWidget::SortRows, where 1 is descending and 2 ascending.
    if (m_sortState == 0) {
      m_sortState = 1;
      emit AscendSubmitTimeOrder();
    } else if (m_sortState == 1) {
      m_sortState = 2;
      emit DescendSubmitTimeOrder();
    } else {
      m_sortState = 0;
      emit NormalSubmitTimeOrder();
    }
  }
  MolvraButton::mouseReleaseEvent(event);
}

ViewHeaderCaseState::ViewHeaderCaseState(const QString& text, QWidget* parent)
    : PatientListViewHeader(text, parent),
      m_normal(QIcon(":/images/imageCaseStateFilter_normal.svg").pixmap(20, 30)),
      m_hover(QIcon(":images/imageCaseStateFilter_hover.svg").pixmap(20, 30)),
      m_menu(new QMenu(this)),
      m_filter(new CaseStateFilterWidget(this)) {
  m_menu->setObjectName("Menu");
  m_menu->setStyleSheet("QMenu#Menu{border:0px;}");
  auto* action = new QWidgetAction(m_menu);
  // The action takes ownership of the panel, so the panel lives as long as the action in the menu.
  action->setDefaultWidget(m_filter);
  m_menu->addAction(action);
  setMenu(m_menu);
  SetPictureRoom(36);
}

void ViewHeaderCaseState::paintEvent(QPaintEvent* event) {
  PatientListViewHeader::paintEvent(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.drawPixmap(width() - 34, (height() - 30) / 2, 20, 30, IsHovered() ? m_hover : m_normal);
}

void ViewHeaderCaseState::mouseReleaseEvent(QMouseEvent* event) {
  // The base class finishes the release first, because a slot may open a menu that blocks until it
  // is closed, as PatientListWidget::OpenFilterMenu does.
  MolvraButton::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) emit triggerOnMenuActive();
}
