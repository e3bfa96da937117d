#pragma once

#include <QPushButton>

// The narrow bar beside a viewer palette that expands or collapses it.
class ViewerToolMoreButton : public QPushButton {
  Q_OBJECT

 public:
  explicit ViewerToolMoreButton(QWidget* parent = nullptr);

  // The expand arrow for true, the shrink arrow for false.
  void UpdateIcon(bool expanded);
};
