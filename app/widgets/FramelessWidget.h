#pragma once

#include <QWidget>

#include "widgets/FramelessFrame.h"

// A top-level window without the system frame: a title bar above a content widget,
// corners cut by a rounded mask.
class FramelessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit FramelessWidget(QWidget* parent = nullptr);

  // Null is ignored; otherwise placed at the top of the layout.
  void SetTitleBar(QWidget* titleBar) { frame_.SetTitleBar(titleBar); }
  // Null is ignored; otherwise placed below the title bar.
  void SetContentWidget(QWidget* content) { frame_.SetContentWidget(content); }
  // Cuts the window, at its current size, to a rounded rectangle of this
  // radius in logical pixels. Not recomputed on later resizes.
  void SetRoundedMask(const int& radius) { frame_.SetRoundedMask(radius); }

 protected:
  FramelessFrame frame_;
};
