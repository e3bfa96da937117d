#pragma once

#include <QMap>
#include <QObject>
#include <QVector>

class QAction;

// The workbench's 34 switchable tools and displays (ids 0 to 33), each a
// checkable QAction. Checking an action switches off the checked actions it
// displaces; an action blocked by a checked action cannot be switched on.
// Every change that survives is announced with ToggleAction; the manager
// itself opens no block and shows no panel.
class ActionManager : public QObject {
  Q_OBJECT

 public:
  static ActionManager* GetInstance();

  // Null for an id outside the table.
  QAction* GetAction(const int& id);
  // Sets the state, then runs the rules once more, so listeners hear of the
  // action even when its state did not change. Unknown ids do nothing.
  void SetActionChecked(const int& id, bool checked);
  // Unchecks every checked action, in the order they were checked.
  void UncheckAll();

  // Builds its own table; the program uses GetInstance.
  ActionManager();

 signals:
  void ToggleAction(QAction* action, bool checked);

 private:
  void OnToggled(bool checked);
  void Process(QAction* action, bool checked);

  QMap<int, QAction*> actions_;
  QVector<QAction*> checked_;
  QMap<QAction*, QVector<QAction*>> switchOff_;
  QMap<QAction*, QVector<QAction*>> blocks_;
};
