/*
 * Styles a tool button and makes the action with the given id its default action, so that a click
 * triggers the action.
 */
#include "design/ViewerToolButton.h"

#include <QAction>

#include "ActionManager.h"

ViewerToolButton::ViewerToolButton(int actionId, QWidget* parent, ActionManager* actions) : QToolButton(parent) {
  setStyleSheet(
      "QToolButton{border-radius:4px;min-height:32px;border:1px solid rgb(81,81,81);"
      "background:rgba(255,255,255,0.51);color:#262830;font-size:14px;}"
      "QToolButton:hover{background:#FFFFFF;border:1px solid rgb(81,81,81);}"
      "QToolButton:checked{background:#3F8FBA;color:#FFFFFF;border:1px solid rgb(52,119,155);}"
      "QToolButton:disabled{background:rgb(135,135,135);border:1px solid rgb(118,118,118);}"
      "QToolTip{font-size:14px;}");
  // Without a manager the singleton is asked; an id without an action leaves the button unbound.
  if (QAction* action = (actions ? actions : ActionManager::GetInstance())->GetAction(actionId))
    setDefaultAction(action);
}
