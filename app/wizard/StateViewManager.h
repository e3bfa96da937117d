#pragma once

#include <QObject>

#include <map>
#include <memory>

#include "wizard/AbstractStateView.h"

// The preparation wizard: 14 state views, one current. Placeholder: the
// signals the workbench window connects, the current view and the busy flag;
// entering and leaving views comes with the wizard.
class StateViewManager : public QObject {
  Q_OBJECT

 public:
  static StateViewManager* GetInstance();

  // Makes the view with that id (1 to 14) current; other ids are ignored.
  void SetCurrentStateView(int id);
  // The current view, null before the first SetCurrentStateView.
  AbstractStateView* GetCurrentStateView() { return current_; }
  // Replaces a view (tests give views with their own texts).
  void SetStateView(int id, std::unique_ptr<AbstractStateView> view);

  bool GetIsBusy() const { return busy_; }
  void SetIsBusy(bool busy) { busy_ = busy; }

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
  StateViewManager();

  std::map<int, std::unique_ptr<AbstractStateView>> views_;
  AbstractStateView* current_ = nullptr;
  bool busy_ = false;
};
