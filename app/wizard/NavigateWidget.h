#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QRect>
#include <QString>
#include <QWidget>

class QPainter;
class QPainterPath;

// The step bubble of the workbench: a hint for the current step and a
// previous and a next button, all drawn by hand. Its height follows the hint.
// The style and text setters only store; SetHintText lays out and repaints,
// so the workbench calls it last.
class NavigateWidget : public QWidget {
  Q_OBJECT

 public:
  explicit NavigateWidget(QWidget* parent = nullptr);

  // 0, 1 or 2; any other style draws the text only.
  void SetPrevStepButtonState(int style) { m_prevStyle = style; }
  void SetNextStepButtonState(int style) { m_nextStyle = style; }
  void SetPrevStepButtonText(QString text) { m_prevText = text; }
  void SetNextStepButtonText(QString text) { m_nextText = text; }
  void SetHintText(QString text);

  QRect PrevButtonRect() const { return m_prevRect; }
  QRect NextButtonRect() const { return m_nextRect; }
  QFont HintFont() const { return m_hintFont; }

  // The hint's text flags: centred, wrapping anywhere.
  static constexpr int kHintFlags = Qt::AlignCenter | Qt::TextWrapAnywhere;
  static constexpr int kHintWidth = 334;

 signals:
  void ResizeNavigateWidget();
  void PressedNextStepButton();
  void PressedPrevStepButton();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void DrawButtonBackground(QPainter& painter, const QPainterPath& path, int style, bool hovered, bool pressed);

  QString m_hint;
  QBrush m_background{QColor(52, 63, 72)};
  QBrush m_style1Normal{QColor(86, 95, 103)};
  QBrush m_style1Hover{QColor(107, 115, 122)};
  QBrush m_style1Pressed{QColor(38, 46, 53)};
  QBrush m_style0Normal{QColor(65, 134, 170)};
  QBrush m_style0Hover{QColor(54, 111, 141)};
  QBrush m_style0Pressed{QColor(47, 98, 124)};
  QBrush m_style2Normal{QColor(55, 82, 99)};
  QBrush m_style2Hover{QColor(46, 68, 82)};
  QBrush m_style2Pressed{QColor(40, 60, 72)};
  QFont m_hintFont;
  QFont m_buttonFont;
  QPen m_textPen{Qt::white};
  QRect m_hintRect;
  QString m_prevText;
  QString m_nextText;
  QPen m_style2Outline{QColor(102, 164, 197)};
  QRect m_prevRect;
  QRect m_nextRect;
  bool m_prevHovered = false;
  bool m_prevPressed = false;
  bool m_nextHovered = false;
  bool m_nextPressed = false;
  int m_prevStyle = 2;
  int m_nextStyle = 0;
};
