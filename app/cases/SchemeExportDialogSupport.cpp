#include "cases/SchemeExportDialogSupport.h"

#include <QBitmap>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace scheme_export {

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

void DragMove(QWidget* window, QMouseEvent* event, int band, QPoint& last) {
  if (event->pos().y() >= band) return;
  window->move(window->pos() + event->globalPos() - last);
  last = event->globalPos();
}

void DragRelease(QWidget* window, QMouseEvent* event, int band, const QPoint& last) {
  if (event->pos().y() < band) window->move(window->pos() + event->globalPos() - last);
}

void PaintRounded(QWidget* window, int radius) {
  QStyleOption option;
  option.initFrom(window);
  QPainter painter(window);
  window->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, window);
  QBitmap mask(window->size());
  mask.fill(Qt::color0);
  QPainter maskPainter(&mask);
  maskPainter.setRenderHint(QPainter::Antialiasing);
  maskPainter.setPen(Qt::NoPen);
  maskPainter.setBrush(Qt::color1);
  maskPainter.drawRoundedRect(window->rect(), radius, radius, Qt::AbsoluteSize);
  window->setMask(mask);
}

}  // namespace scheme_export
