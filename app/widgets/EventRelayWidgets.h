#pragma once

#include <QFrame>
#include <QLabel>

// Widgets whose only job is to turn a mouse event into a signal.

class HoverLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void MouseEnter();

 protected:
  void enterEvent(QEvent* event) override;
};

class HoverFrame : public QFrame {
  Q_OBJECT
 public:
  using QFrame::QFrame;
 signals:
  void MouseLeave();

 protected:
  void leaveEvent(QEvent* event) override;
};

// Emits clicked() on a left-button press.
class MineLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// Emits clicked() on a left-button press.
class MineFrame : public QFrame {
  Q_OBJECT
 public:
  using QFrame::QFrame;
 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};
