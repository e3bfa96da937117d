#pragma once

#include <QList>
#include <QPoint>

class QWidget;

// Hit-test codes of a resizable frameless window (the values Windows uses).
enum FrameHitCode {
  kHitNone = 0,
  kHitCaption = 2,
  kHitLeft = 10,
  kHitRight = 11,
  kHitTop = 12,
  kHitTopLeft = 13,
  kHitTopRight = 14,
  kHitBottom = 15,
  kHitBottomLeft = 16,
  kHitBottomRight = 17,
};

// Window rectangle in physical screen pixels; right and bottom are exclusive.
struct FrameRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Where a point lies relative to the title bar.
enum class TitleBarProbe {
  kNoTitleBar,  // the window has none (or it was destroyed)
  kOutside,     // outside the title bar's rectangle
  kCaption,     // on its empty part or on a caption widget: drags the window
  kChild,       // on another child, which gets the mouse itself
};

// Resize bands first (later tests win: right over left, top over bottom,
// corners over edges), then the caption. kHitNone means "not handled".
int FramelessHitTest(const FrameRect& window, const QPoint& point, int border, bool resizable,
                     bool canResizeHorizontally, bool canResizeVertically, TitleBarProbe titleBar);

// Probes the title bar at a point given in logical global coordinates.
TitleBarProbe ProbeTitleBar(const QWidget* titleBar, const QList<QWidget*>& captionWidgets,
                            const QPoint& logicalGlobal);
