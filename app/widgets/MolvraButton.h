#pragma once

#include <QToolButton>

// Base of the hand-painted buttons: keeps hovered and pressed (left button)
// flags and repaints when they change; subclasses paint from them.
class MolvraButton : public QToolButton {
  Q_OBJECT

 public:
  explicit MolvraButton(QWidget* parent = nullptr);

  bool IsHovered() const { return hovered_; }
  bool IsPressed() const { return pressed_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;

  bool hovered_ = false;
  bool pressed_ = false;
};
