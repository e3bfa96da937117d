#pragma once

#include <QObject>
#include <QVector>

#include <memory>

#include "wizard/AbstractStateView.h"

class FunctionBlockManager;

// The preparation wizard: owns the 14 state views (ids 1 to 14) and performs
// every switch between two of them. The process uses GetInstance, over the
// process's block manager; tests may build their own over theirs.
class StateViewManager : public QObject, public StateViewSwitcher {
  Q_OBJECT

 public:
  static StateViewManager* GetInstance();

  explicit StateViewManager(FunctionBlockManager* blocks);
  ~StateViewManager() override;

  // Leaves fromId's view and enters toId's. A refused leave keeps the
  // from-view; a refused entry enters the from-view again. Without the
  // separation right a forward switch is refused before any work.
  void SwitchStateView(int fromId, int toId) override;
  // Enters the view without leaving the current one (a case being opened).
  void SetCurrentStateView(int id);
  AbstractStateView* GetCurrentStateView() { return m_currentView; }
  AbstractStateView* GetStateView(int id) const;
  bool IsForward() const override { return m_isForward; }
  // Replaces a view and hands the old one back (tests put in views that
  // count or re-enter); the current view pointer follows.
  std::unique_ptr<AbstractStateView> SetStateView(int id, std::unique_ptr<AbstractStateView> view);

  bool GetIsBusy() const { return m_isBusy; }
  void SetIsBusy(bool busy) { m_isBusy = busy; }

 signals:
  void ShowCoordinateAjustWidget(bool show);
  void ShowTrimModelToolbarWidget(bool show);
  void ShowTrimModelToolbarCurrentWidget(bool show);
  void ShowAutoMarkFDIWidget(bool show, bool isUpper);
  void ShowManualMarkFDIWidget(bool show, bool isUpper);
  void ShowCutToothWidget(bool show, bool isUpper);
  void ShowAdjustFACCWidget(bool show, bool isUpper);
  void ShowGenerateToothRootWidget(bool show, bool isUpper);
  void ShowFinishSplittingToothWidget(bool show);
  void ChangeStateViewText();
  void ShowNavigateWidget(bool show);
  void UpdateMainWindowCenterWidgetTitle();
  void ShowAlignTeethTool();
  void SetAllViewpointButtonEnabel(bool enable);
  void SetViewpointUpperButtonEnabel(bool enable);
  void SetViewpointLowerButtonEnabel(bool enable);

 private:
  void CreateViews(FunctionBlockManager* blocks);
  void ConnectViews();
  void AnnounceCurrentView();

  QVector<AbstractStateView*> m_views;
  AbstractStateView* m_currentView = nullptr;
  bool m_isForward = false;
  bool m_isBusy = false;
};
