#pragma once

#include <QObject>
#include <QString>

#include "core/FunctionBlockType.h"
#include "core/ToothID.h"

class FunctionBlockManager;
class StateViewManager;

// One step of the preparation wizard (ids 1 to 14). A view has no window: it
// opens and closes its function blocks, sets the workflow step, asks for its
// panel through its signals and names the step before and after it. Only
// StateViewManager enters and leaves views.
class AbstractStateView : public QObject {
  Q_OBJECT

 public:
  AbstractStateView(StateViewManager* views, FunctionBlockManager* manager);

  virtual void OnNextStep() = 0;
  virtual void OnPrevStep() = 0;
  virtual QString GetTipText() = 0;
  virtual QString GetPrevStepText() = 0;
  virtual QString GetNextStepText() = 0;
  // False refuses the entry; the manager then enters the previous view again.
  virtual bool OnEnter() = 0;
  // False refuses to leave; the view stays current.
  virtual bool OnLeave() = 0;
  virtual void OnShow() = 0;
  virtual void OnHide() = 0;
  virtual int GetPrevButtonStyle() = 0;
  virtual int GetNextButtonStyle() = 0;
  virtual int GetTitleRow() = 0;
  virtual int GetTitleColumn() = 0;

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
  StateViewManager* m_views;
};
