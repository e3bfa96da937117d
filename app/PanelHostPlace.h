#pragma once

#include <QList>
#include <QPoint>
#include <QSize>

class QWidget;

// Where the resize layout puts a panel: each coordinate counted from the
// window's start edge, centred, or counted back from its end edge, where
// the end offset leaves that many pixels between panel and edge (negative:
// the panel reaches past the edge). Panels are moved, never resized.
struct PanelHostPlace {
  enum Anchor { Start, Centre, End };

  QWidget* panel = nullptr;
  Anchor xAnchor = Start;
  int x = 0;
  Anchor yAnchor = Start;
  int y = 0;

  QPoint In(const QSize& window) const;
};

using PanelHostPlaces = QList<PanelHostPlace>;
