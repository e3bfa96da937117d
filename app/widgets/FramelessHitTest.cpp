/*
 * Classifies a point on a frameless window. ProbeTitleBar works in logical coordinates and says
 * how the point lies to the title bar; FramelessHitTest works in physical pixels and uses that
 * answer only when no resize band claims the point.
 */
#include "widgets/FramelessHitTest.h"

#include <QWidget>

int FramelessHitTest(const FrameRect& r, const QPoint& p, int border, bool resizable, bool canResizeHorizontally,
                     bool canResizeVertically, TitleBarProbe titleBar) {
  int result = kHitNone;
  if (resizable) {
    const int x = p.x();
    const int y = p.y();
    const bool left = x >= r.left && x < r.left + border;
    // With right 800 and border 5 the band is x 795 to 799.
    const bool right = x < r.right && x >= r.right - border;
    const bool top = y >= r.top && y < r.top + border;
    const bool bottom = y < r.bottom && y >= r.bottom - border;
    if (canResizeHorizontally) {
      if (left) result = kHitLeft;
      if (right) result = kHitRight;
    }
    if (canResizeVertically) {
      if (bottom) result = kHitBottom;
      if (top) result = kHitTop;
    }
    // If only one direction can change, a corner keeps its plain edge code from above.
    if (canResizeHorizontally && canResizeVertically) {
      if (left && bottom) result = kHitBottomLeft;
      if (right && bottom) result = kHitBottomRight;
      if (left && top) result = kHitTopLeft;
      if (right && top) result = kHitTopRight;
    }
  }
  if (result != kHitNone) return result;
  return titleBar == TitleBarProbe::kCaption ? kHitCaption : kHitNone;
}

TitleBarProbe ProbeTitleBar(const QWidget* titleBar, const QList<QWidget*>& captionWidgets,
                            const QPoint& logicalGlobal) {
  if (!titleBar) return TitleBarProbe::kNoTitleBar;
  const QPoint local = titleBar->mapFromGlobal(logicalGlobal);
  if (!titleBar->rect().contains(local)) return TitleBarProbe::kOutside;
  // childAt() gives the innermost child, so a widget nested in a caption widget counts as kChild.
  QWidget* child = titleBar->childAt(local);
  if (!child || captionWidgets.contains(child)) return TitleBarProbe::kCaption;
  return TitleBarProbe::kChild;
}
