#pragma once

#include <QBrush>
#include <QFont>
#include <QLinearGradient>
#include <QPen>
#include <QPixmap>
#include <QString>

#include <vector>

#include "widgets/MolvraButton.h"

class QAction;

// One tool of the design palette: its icon, its action and whether the
// collapsed column carries it too.
struct DesignTool {
  const char* icon;
  int actionId;
  bool inColumn;
};
// The fifteen tools in palette order.
const std::vector<DesignTool>& DesignTools();

// The palettes' buttons paint themselves entirely; a tool button shows its
// action's text and checked state, so both palettes always agree.

// Tool of the collapsed column (125 x 40): icon left, text beside it.
class DesignToolSmallButton : public MolvraButton {
  Q_OBJECT

 public:
  DesignToolSmallButton(const QString& iconPath, QAction* action, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap m_icon;
  QLinearGradient m_background;
  QBrush m_hoverBrush;
  QBrush m_checkedBrush;
  QFont m_font;
  QPen m_pen;
};

// Tool of the expanded grid (90 x 64): icon above, text below.
class DesignToolBigButton : public MolvraButton {
  Q_OBJECT

 public:
  DesignToolBigButton(const QString& iconPath, QAction* action, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap m_icon;
  QLinearGradient m_background;
  QBrush m_hoverBrush;
  QBrush m_checkedBrush;
  QFont m_font;
  QPen m_pen;
};

// "more" at the foot of the column (125 x 40).
class DesignToolMoreButton : public MolvraButton {
  Q_OBJECT

 public:
  explicit DesignToolMoreButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap m_icon;
  QBrush m_normalBrush;
  QBrush m_hoverBrush;
  QBrush m_pressedBrush;
  QFont m_font;
  QPen m_pen;
};

// "return" at the foot of the grid (120 x 40).
class DesignToolReturnButton : public MolvraButton {
  Q_OBJECT

 public:
  explicit DesignToolReturnButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap m_icon;
  QBrush m_hoverBrush;
  QBrush m_pressedBrush;
  QFont m_font;
  QPen m_pen;
};
