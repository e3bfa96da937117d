#pragma once

#include <QObject>
#include <QString>

#include "core/FunctionBlockType.h"
#include "core/ToothID.h"

class FunctionBlockManager;

// What a view asks of the wizard that owns it (StateViewManager).
class StateViewSwitcher {
 public:
  virtual bool IsForward() const = 0;
  virtual void SwitchStateView(int fromId, int toId) = 0;

 protected:
  ~StateViewSwitcher() = default;
};

// How the wizard's bar shows a step: the styles of its two buttons and the
// title cell that is lit.
struct StateViewLook {
  int prevButton = 1;
  int nextButton = 0;
  int titleRow = 0;
  int titleColumn = 0;
};

// One step of the preparation wizard (ids 1 to 14). A view has no window: it
// opens and closes its function blocks, sets the workflow step, asks for its
// panel through its signals and names the step before and after it. Only
// StateViewManager enters and leaves views.
class AbstractStateView : public QObject {
  Q_OBJECT

 public:
  AbstractStateView(StateViewSwitcher* views, FunctionBlockManager* manager, int id = 0,
                    StateViewLook look = StateViewLook());

  // To the next and the previous id, unless a view knows another step.
  virtual void OnNextStep();
  virtual void OnPrevStep();
  virtual QString GetTipText() = 0;
  // "previous", unless a view names its back button otherwise.
  virtual QString GetPrevStepText();
  virtual QString GetNextStepText() = 0;
  // False refuses the entry; the manager then enters the previous view again.
  virtual bool OnEnter() = 0;
  // False refuses to leave; the view stays current.
  virtual bool OnLeave() { return true; }
  virtual void OnShow() {}
  virtual void OnHide() {}
  virtual int GetPrevButtonStyle() { return m_look.prevButton; }
  virtual int GetNextButtonStyle() { return m_look.nextButton; }
  virtual int GetTitleRow() { return m_look.titleRow; }
  virtual int GetTitleColumn() { return m_look.titleColumn; }

  // OnEnter, and OnShow when it succeeded.
  bool Enter();
  // OnLeave, and OnHide when it succeeded.
  bool Leave();
  int GetId() const { return m_id; }

 protected:
  bool IsForward() const;
  void SwitchTo(int toId);
  void SetStep(int step);
  void Open(FunctionBlockType type);
  void Close(FunctionBlockType type);
  bool IsOpen(FunctionBlockType type) const;
  // Whether the case has the jaw, as the block of the type sees it.
  bool HasArch(FunctionBlockType type, ArchType arch) const;

  int m_id = 0;
  FunctionBlockManager* m_manager;
  StateViewSwitcher* m_views;
  StateViewLook m_look;
};

// A step that the wizard runs once per jaw (views 3 to 7 for the upper jaw,
// 8 to 12 for the lower one); its title is lit in the jaw's row.
class JawStateView : public AbstractStateView {
 protected:
  JawStateView(StateViewSwitcher* views, FunctionBlockManager* manager, int id, bool isUpper, int nextButton,
               int titleColumn)
      : AbstractStateView(views, manager, id, {1, nextButton, isUpper ? 1 : 2, titleColumn}), m_isUpper(isUpper) {}

  bool m_isUpper;
};
