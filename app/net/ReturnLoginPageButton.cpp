/*
 * Paints a back button from one of three arrow pixmaps and a text beside it. The constructor loads
 * the pixmaps and fixes the size by the scale factor; paintEvent picks the arrow from the button's
 * state, where pressed wins over hovered.
 */
#include "net/ReturnLoginPageButton.h"

#include <QIcon>
#include <QPainter>

#include "net/LoginStyle.h"
#include "widgets/ScaleFactor.h"

ReturnLoginPageButton::ReturnLoginPageButton(QWidget* parent)
    : MolvraButton(parent),
      m_normal(QIcon(":/images/btnReturnArrow_normal.svg").pixmap(40, 40)),
      m_hover(QIcon(":/images/btnReturnArrow_hover.svg").pixmap(40, 40)),
      m_pressed(QIcon(":/images/btnReturnArrow_press.svg").pixmap(40, 40)),
      m_pen(QColor(0, 0, 0, 223)),
      m_scaleFactor(GetScaleFactor()) {
  setObjectName("ReturnLoginPageButton");
  m_font.setPixelSize(18);
  setFixedSize(int(230 * m_scaleFactor), int(40 * m_scaleFactor));
  setText(LoginStyle::Text("back", "返回"));
  setCursor(Qt::PointingHandCursor);
}

void ReturnLoginPageButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPixmap& arrow = IsPressed() ? m_pressed : IsHovered() ? m_hover : m_normal;
  // Centres the 40 px arrow: a height of 60 at scale 1.5 puts it at y = 10.
  painter.drawPixmap(QRect(0, (height() - 40) / 2, 40, 40), arrow);
  painter.setFont(m_font);
  painter.setPen(m_pen);
  // Starts 10 px right of the arrow's edge.
  painter.drawText(QRect(50, (height() - 40) / 2, width() - 40, 40), Qt::AlignLeft | Qt::AlignVCenter, text());
}
