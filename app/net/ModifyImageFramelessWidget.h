#pragma once

#include "widgets/FramelessDialog.h"

class ModifyImageWidget;
class PopupTitleBarWidget;

// The avatar crop dialog: 1 when the user saves the crop, 0 when closed.
class ModifyImageFramelessWidget : public FramelessDialog {
  Q_OBJECT

 public:
  explicit ModifyImageFramelessWidget(QWidget* parent = nullptr);

  ModifyImageWidget* GetImageWidget() const { return m_form; }
  // 480 x (height x 400 / width + 168); false, and the size unchanged, for a
  // file that is not a usable picture.
  bool ResizeForImage(const QString& path);

 public slots:
  void slot_ok_clicked();
  void slot_cancel_clicked();

 private:
  PopupTitleBarWidget* m_titleBar;
  ModifyImageWidget* m_form;
};
