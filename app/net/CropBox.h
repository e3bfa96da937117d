#pragma once

#include <QPoint>
#include <QWidget>

// The crop frame over an ImageShowLabel: moved and resized with the mouse,
// optionally keeping its ratio (Ctrl keeps the current one, Alt makes it
// square while held), a rectangle or an ellipse. Once fixed it only moves.
class CropBox : public QWidget {
 public:
  enum DragKind { Top, Bottom, Left, Right, TopLeft, BottomLeft, BottomRight, TopRight, Move };

  explicit CropBox(QWidget* parent);

  // 0 rectangle, 1 ellipse.
  void SetMode(int mode);
  // 0 free, 1 the ratio the box has now, 2 square.
  void SetRatioMode(int mode);
  void SetFixed(bool fixed) { m_fixed = fixed; }

  int Mode() const { return m_mode; }
  int RatioMode() const { return m_ratioMode; }
  bool IsFixed() const { return m_fixed; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void UpdateMinimumsUnderRatio();
  void HitTest(const QPoint& pos);
  void MoveTo(const QPoint& globalPos);
  void ResizeTo(const QPoint& globalPos);

  int m_mode = 0;
  int m_ratioMode = 0;
  int m_savedRatioMode = 0;
  int m_minWidth = 100;
  int m_minHeight = 100;
  double m_ratio = 1.0;
  double m_minWidthUnderRatio = 100.0;
  double m_minHeightUnderRatio = 100.0;
  bool m_fixed = false;
  bool m_grid = true;
  int m_gridColumns = 4;
  int m_gridRows = 4;
  bool m_dragging = false;
  int m_dragKind = Move;
  QPoint m_pressOffset;
};
