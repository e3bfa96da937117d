/*
 * Puts the crop form under a title bar and ends the dialog with its result: 1 for the form's save
 * signal, 0 for the closed title bar. ResizeForImage() fits the frame to a picture.
 */
#include "net/ModifyImageFramelessWidget.h"

#include <QImage>

#include "net/ModifyImageWidget.h"
#include "net/PictureLoader.h"
#include "widgets/PopupTitleBarWidget.h"

ModifyImageFramelessWidget::ModifyImageFramelessWidget(QWidget* parent)
    : FramelessDialog(parent), m_titleBar(new PopupTitleBarWidget(this)), m_form(new ModifyImageWidget(this)) {
  connect(m_titleBar, &PopupTitleBarWidget::triggerOnClosed, this, &ModifyImageFramelessWidget::slot_cancel_clicked);
  connect(m_form, &ModifyImageWidget::triggerOnSaved, this, &ModifyImageFramelessWidget::slot_ok_clicked);
  SetTitleBar(m_titleBar);
  SetContentWidget(m_form);
}

bool ModifyImageFramelessWidget::ResizeForImage(const QString& path) {
  QImage image;
  if (!PictureLoader::LoadFromFile(path, &image)) return false;
  // An 800 x 600 picture gives 600 * 400 / 800 = 300, so the dialog becomes 480 x 468. The product
  // is formed in 64 bits so that a large height cannot overflow it.
  resize(480, static_cast<int>(qint64(image.height()) * 400 / image.width()) + 168);
  SetRoundedMask(8);
  return true;
}

void ModifyImageFramelessWidget::slot_ok_clicked() { done(1); }

void ModifyImageFramelessWidget::slot_cancel_clicked() { done(0); }
