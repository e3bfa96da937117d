#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPixmap>

#include "widgets/MolvraButton.h"

// One tooth of the extraction chart: its FDI number is its text, its state
// code chooses the tile (0 none, 1 implant, 2 crown, 3 bridge, 4 missing,
// 5 extracted, 6 ordinary).
class ExtractToothButton : public MolvraButton {
  Q_OBJECT

 public:
  ExtractToothButton(const QString& text, QWidget* parent = nullptr);

  // Codes 0 and 4 disable the button; any other enables it.
  void SetState(const int& state);
  int GetState() const { return m_state; }
  int GetToothNumber() const { return text().toInt(nullptr, 10); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void PaintTile(QPainter& painter, const QBrush& brush);
  void PaintBorder(QPainter& painter, const QPen& pen);
  void PaintNumber(QPainter& painter, const QPen& pen, const QFont& font, const QRect& rect);

  int m_state = 6;
  QBrush m_noneBrush{QColor(58, 69, 78)};
  QBrush m_idleBrush{QColor(66, 77, 85)};
  QBrush m_hoverBrush{QColor(86, 95, 103)};
  QBrush m_pressBrush{QColor(127, 134, 139)};
  QBrush m_extractedBrush{QColor(86, 56, 64)};
  QBrush m_extractedHoverBrush{QColor(107, 53, 60)};
  QBrush m_extractedPressBrush{QColor(127, 50, 55)};
  QBrush m_typedBrush{QColor(255, 152, 166)};
  QPen m_noneTextPen{QColor(131, 138, 143)};
  QPen m_borderPen{QColor(82, 92, 99)};
  QPen m_whitePen{QColor(255, 255, 255)};
  QPen m_missingTextPen{QColor(136, 143, 148)};
  QFont m_largeFont;
  QFont m_smallFont;
  QFont m_typedFont;
  QFont m_markFont;
  QPixmap m_extractPixmap;
  QPixmap m_missingPixmap;
  QPixmap m_extractedPixmap;
};
