/*
 * Styles the bar as a button 20 px wide that takes the height its layout offers, and swaps its
 * arrow icon.
 */
#include "design/ViewerToolMoreButton.h"

#include <QIcon>

ViewerToolMoreButton::ViewerToolMoreButton(QWidget* parent) : QPushButton(parent) {
  setStyleSheet(
      "QPushButton{min-width:20px;max-width:20px;background:rgb(102,102,102);border-radius:4px;}"
      "QPushButton:hover{background:rgb(231,231,231);}"
      "QPushButton:pressed{background:#FFFFFF;}");
  setIconSize(QSize(4, 8));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  // Starts with the shrink arrow; the big palette calls UpdateIcon(true) afterwards.
  UpdateIcon(false);
}

void ViewerToolMoreButton::UpdateIcon(bool expanded) {
  setIcon(QIcon(expanded ? ":/images/imageViewerToolMore_expand.svg" : ":/images/imageViewerToolMore_shrink.svg"));
}
