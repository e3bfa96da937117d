#pragma once

#include <QToolButton>

class ActionManager;

// A display switch of the viewer palette, bound to the action of its id (the
// action's text and checked state are the button's).
class ViewerToolButton : public QToolButton {
  Q_OBJECT

 public:
  ViewerToolButton(int actionId, QWidget* parent = nullptr, ActionManager* actions = nullptr);
};
