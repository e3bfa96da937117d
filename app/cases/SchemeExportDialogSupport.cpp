/*
 * Gives the scheme export dialogs a folder prompt, an escaped tooltip, a shared button style and
 * dragging by a title strip. TitleDragDialog passes a mouse event first to the matching Drag
 * function and then to QDialog, with m_lastCursor as the state between events. A press in the
 * strip has to come before the moves, since it sets the point they are measured from.
 */
#include "cases/SchemeExportDialogSupport.h"

#include <QBitmap>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace scheme_export {

// The selectors match object names, so a dialog's buttons take this style only when they are named
// cancelBtn, sureBtn, miniBtn or closeBtn.
const char kDialogButtonsStyle[] =
    "QPushButton#cancelBtn{background-color:#FAFAFA;border:1px solid #A8B0C1;border-radius:8px;font-size:14px;"
    "color:#364650;}"
    "QPushButton#cancelBtn:hover{background-color:#EEEEEE;}"
    "QPushButton#cancelBtn:pressed{background-color:#E0E0E0;}"
    "QPushButton#sureBtn{background-color:#4186AA;border:none;border-radius:8px;font-size:14px;color:white;}"
    "QPushButton#sureBtn:hover{background-color:#36729A;}"
    "QPushButton#sureBtn:pressed{background-color:#2B5F80;}"
    "QPushButton#miniBtn{border:none;image:url(:/images/btnSmallMiniBlack_normal.svg);}"
    "QPushButton#miniBtn:hover{image:url(:/images/btnSmallMiniBlack_hover.svg);}"
    "QPushButton#miniBtn:pressed{image:url(:/images/btnSmallMiniBlack_press.svg);}"
    "QPushButton#closeBtn{border:none;image:url(:/images/btnSmallCloseBlack_normal.svg);}"
    "QPushButton#closeBtn:hover{image:url(:/images/btnSmallCloseBlack_hover.svg);}"
    "QPushButton#closeBtn:pressed{image:url(:/images/btnSmallCloseBlack_press.svg);}";

QString ChooseFolder(QWidget* parent, const QString& title, const FolderChooser& chooser) {
  if (chooser) return chooser(parent, title, "./");
  return QFileDialog::getExistingDirectory(parent, title, "./", QFileDialog::ShowDirsOnly);
}

QString FontTooltip(const QString& text) {
  return QString("<font style='font-size:13px'>%1</font>").arg(text.toHtmlEscaped());
}

void DragPress(QMouseEvent* event, int band, QPoint& last) {
  if (event->pos().y() < band) last = event->globalPos();
}

// Moves by the step since the last event, then stores the cursor so that no step counts twice:
// with last at (500,300) and the cursor at (510,305), the window shifts by (10,5) and last becomes
// (510,305).
void DragMove(QWidget* window, QMouseEvent* event, int band, QPoint& last) {
  if (event->pos().y() >= band) return;
  window->move(window->pos() + event->globalPos() - last);
  last = event->globalPos();
}

// After a move has stored the cursor, this adds only what came later, often nothing.
void DragRelease(QWidget* window, QMouseEvent* event, int band, const QPoint& last) {
  if (event->pos().y() < band) window->move(window->pos() + event->globalPos() - last);
}

void TitleDragDialog::mousePressEvent(QMouseEvent* event) {
  DragPress(event, kTitleBand, m_lastCursor);
  QDialog::mousePressEvent(event);
}

void TitleDragDialog::mouseMoveEvent(QMouseEvent* event) {
  DragMove(this, event, kTitleBand, m_lastCursor);
  QDialog::mouseMoveEvent(event);
}

void TitleDragDialog::mouseReleaseEvent(QMouseEvent* event) {
  DragRelease(this, event, kTitleBand, m_lastCursor);
  QDialog::mouseReleaseEvent(event);
}

}  // namespace scheme_export
