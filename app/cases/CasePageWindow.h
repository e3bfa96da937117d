#pragma once

#include <QPoint>
#include <QWidget>

// The chrome of the case page windows that are plain widgets: frameless, a
// 40-pixel drag band at the top and corners rounded to 12 pixels.
class CasePageWindow : public QWidget {
  Q_OBJECT

 public:
  explicit CasePageWindow(QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

  int m_dragBand = 40;

 private:
  QPoint m_pressed;
};
