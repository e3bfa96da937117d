#pragma once

#include <QPushButton>
#include <QToolButton>

class ActionManager;

// A display switch of the viewer palette, bound to the action of its id (the
// action's text and checked state are the button's).
class ViewerToolButton : public QToolButton {
  Q_OBJECT

 public:
  ViewerToolButton(int actionId, QWidget* parent = nullptr, ActionManager* actions = nullptr);
};

// The narrow bar beside a viewer palette that expands or collapses it.
class ViewerToolMoreButton : public QPushButton {
  Q_OBJECT

 public:
  explicit ViewerToolMoreButton(QWidget* parent = nullptr);

  // The expand arrow for true, the shrink arrow for false.
  void UpdateIcon(bool expanded);
};
