/*
 * Moves its window when dragged with the left button and supplies the style sheets for title bars
 * in a dark (1) and a light (0) look. A press records the pointer position, each move shifts the
 * window by the distance since the last position, and the release ends the drag. The sheets select
 * by object name, so they work on widgets that carry the names used here.
 */
#include "widgets/TitleBarWidget.h"

#include <QMouseEvent>

namespace {

// Minimum and maximum are equal, which fixes the button's content at 34 x 34 pixels in each state.
QString ButtonStyle(const QString& objectName, const QString& image) {
  return QString(
             "QPushButton#%1{min-width:34px;max-width:34px;min-height:34px;max-height:34px;border:none;"
             "image:url(:/images/%2_normal.svg);}"
             "QPushButton#%1:hover{image:url(:/images/%2_hover.svg);}"
             "QPushButton#%1:pressed{image:url(:/images/%2_press.svg);}")
      .arg(objectName, image);
}

}  // namespace

// The window is both the parent of the bar and the widget that a drag moves.
TitleBarWidget::TitleBarWidget(QWidget* window) : QWidget(window), window_(window) {}

// Both looks come to 40 pixels: the dark one has 39 of content and a one-pixel bottom border.
// Another style value gives an empty string, as in the other style functions.
QString TitleBarWidget::GetBarStyle(TitleBarStyle style, const QString& objectName) {
  if (style == 1) {
    return QString(
               "QWidget#%1{background:#2A3843;border-bottom:1px solid rgb(49, 60, 68);"
               "min-height:39px;max-height:39px;}")
        .arg(objectName);
  }
  if (style == 0) {
    return QString("QWidget#%1{background:#EAEFF3;min-height:40px;max-height:40px;}").arg(objectName);
  }
  return QString();
}

QString TitleBarWidget::GetCloseButtonStyle(TitleBarStyle style) {
  if (style == 1) return ButtonStyle("BtnClose", "btnSmallCloseWhite");
  if (style == 0) return ButtonStyle("BtnClose", "btnSmallCloseBlack");
  return QString();
}

QString TitleBarWidget::GetMinimizeButtonStyle(TitleBarStyle style) {
  if (style == 1) return ButtonStyle("BtnMini", "btnSmallMiniWhite");
  if (style == 0) return ButtonStyle("BtnMini", "btnSmallMiniBlack");
  return QString();
}

QString TitleBarWidget::GetTitleStyle(TitleBarStyle style) {
  if (style == 1) return "QLabel#TxtTitle{font-size:14px;color:#FFFFFF;}";
  if (style == 0) return "QLabel#TxtTitle{font-size:14px;color:#2A3843;}";
  return QString();
}

void TitleBarWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
    lastGlobalPos_ = event->globalPos();
  }
  QWidget::mousePressEvent(event);
}

void TitleBarWidget::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_ && window_) {
    // Global positions are needed because the bar moves along with the window. For example, a
    // window at (100, 50) with the pointer going from (500, 60) to (510, 65) moves to (110, 55).
    window_->move(window_->geometry().topLeft() + event->globalPos() - lastGlobalPos_);
    // Each move is measured from the previous one; without this update the same distance would be
    // added again and the window would run ahead of the pointer.
    lastGlobalPos_ = event->globalPos();
  }
  QWidget::mouseMoveEvent(event);
}

void TitleBarWidget::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing another button during a drag does not end it.
  if (event->button() == Qt::LeftButton) pressed_ = false;
  QWidget::mouseReleaseEvent(event);
}
