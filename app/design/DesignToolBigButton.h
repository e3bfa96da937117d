#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPixmap>
#include <QLinearGradient>

#include "widgets/MolvraButton.h"

class QAction;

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
