/*
 * Gives panel hosts access to window size, actions and placement that tolerates null: without a
 * window the size is 0, and a missing action counts as unchecked and ignores changes.
 */
#include "PanelHostContext.h"

#include <QAction>
#include <QWidget>

#include "ActionManager.h"

int PanelHostContext::Width() const { return window ? window->width() : 0; }
int PanelHostContext::Height() const { return window ? window->height() : 0; }

void PanelHostContext::Trigger(int id) const {
  if (QAction* action = actions ? actions->GetAction(id) : nullptr) action->activate(QAction::Trigger);
}

bool PanelHostContext::IsChecked(int id) const {
  QAction* action = actions ? actions->GetAction(id) : nullptr;
  return action && action->isChecked();
}

// Sets a state instead of flipping it as Trigger does; setChecked emits toggled on a change, but
// not triggered.
void PanelHostContext::SetChecked(int id, bool checked) const {
  if (QAction* action = actions ? actions->GetAction(id) : nullptr) action->setChecked(checked);
}

void PanelHostContext::Place(QWidget* widget, int x, int y) {
  if (widget) widget->move(x, y);
}
