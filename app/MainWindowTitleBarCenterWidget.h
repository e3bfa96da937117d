#pragma once

#include <QFont>
#include <QPen>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

// The breadcrumb of the preparation steps in the middle of the workbench's
// title bar: one row of steps at a time, the current one in full white after
// a circle, the others dim, dotted arrows between them. Nothing is drawn
// until a row and a column are set.
class MainWindowTitleBarCenterWidget : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindowTitleBarCenterWidget(QWidget* parent = nullptr);

  // Store without repainting.
  void SetRow(int row) { m_row = row; }
  void SetColumn(int column) { m_column = column; }
  int Row() const { return m_row; }
  int Column() const { return m_column; }
  // The texts of a row; empty for a row that does not exist.
  QStringList Steps(int row) const;
  // Horizontal advance of a text in the breadcrumb's font.
  int Advance(const QString& text) const;
  // x0 of the current row in a widget of this width: where the content starts.
  int ContentStart(int width) const;

 public slots:
  void SeTextRowAndColumn(int row, int column);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<QStringList> m_steps;
  QPixmap m_circle;
  QPixmap m_arrow;
  QPen m_currentPen;
  QPen m_otherPen;
  QFont m_font;
  int m_row = -1;
  int m_column = -1;
};
