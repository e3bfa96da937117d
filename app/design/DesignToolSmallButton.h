#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPixmap>
#include <QLinearGradient>

#include "widgets/MolvraButton.h"

class QAction;

// A tool button paints itself entirely and shows its action's text and
// checked state, so both palettes always agree.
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
