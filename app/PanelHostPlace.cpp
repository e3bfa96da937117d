/*
 * Turns a placement rule into the panel's top-left point, working out each axis separately from
 * the panel's current size.
 */
#include "PanelHostPlace.h"

#include <QWidget>

namespace {
int Coordinate(PanelHostPlace::Anchor anchor, int offset, int window, int panel) {
  switch (anchor) {
    case PanelHostPlace::Start:
      return offset;
    case PanelHostPlace::Centre:
      return (window - panel) / 2;
    case PanelHostPlace::End:
      break;
  }
  // Window 1000, panel 200, offset 10 gives 790.
  return window - panel - offset;
}
}  // namespace

QPoint PanelHostPlace::In(const QSize& window) const {
  return QPoint(Coordinate(xAnchor, x, window.width(), panel->width()),
                Coordinate(yAnchor, y, window.height(), panel->height()));
}
