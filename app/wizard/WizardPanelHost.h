#pragma once

#include <QList>
#include <QObject>

#include <memory>

#include "PanelHostLinks.h"
#include "PanelHostPlace.h"
#include "prepare/PolishingType.h"

class AutoMarkFDIWidget;
class CutToothWidget;
class FillHoleWidget;
class FinishSplittingToothWidget;
class GenerateToothRootWidget;
class GrindGumWidget;
class ManualMarkFDIWidget;
class MoveToothWidget;
class NavigateWidget;
class PatientInfoSmallWidget;
class PatientInfoWidget;
class QPushButton;
class QWidget;
class RemoveAttachWidget;
class RemoveBracketWidget;
class StateViewManager;
class TrimModelToolbarWidget;
class TrimModelWidget;
class UndoAndRedoWidget;
class ViewpointControlFB;
class ViewpointControlWidget;
struct PanelHostContext;

// The case-preparation wizard's panels on the 3-D view: the viewpoint bar,
// patient info, undo/redo, the trimming tools, the tooth-marking and
// splitting panels and the step navigation. Creates them (in two steps, so
// that the window's construction order holds across the hosts), wires them
// to the state views, shows and hides them. The panels are the view's
// children and go with it.
class WizardPanelHost : public WizardPanels {
  Q_OBJECT

 public:
  explicit WizardPanelHost(const PanelHostContext& context);

  void CreateViewpointPanels();
  void CreatePanels();
  void InitViewpointConnections();
  void InitPanels();
  PanelHostPlaces PanelPlaces() const;

  ViewpointControlWidget* Viewpoint() const override { return m_viewpoint; }
  ViewpointControlFB* ViewpointBlock() const override { return m_viewpointBlock; }
  PatientInfoWidget* PatientInfo() const { return m_patientInfo; }
  PatientInfoSmallWidget* PatientInfoSmall() const { return m_patientInfoSmall; }
  UndoAndRedoWidget* UndoRedo() const override { return m_undoRedo; }
  MoveToothWidget* MoveTooth() const override { return m_moveTooth; }
  NavigateWidget* Navigate() const { return m_navigate; }
  FinishSplittingToothWidget* FinishSplitting() const { return m_finishSplitting; }
  TrimModelToolbarWidget* TrimToolbar() const { return m_trimToolbar; }
  TrimModelWidget* TrimModel() const { return m_trimModel; }
  GrindGumWidget* GrindGum() const { return m_grindGum; }
  FillHoleWidget* FillHole() const { return m_fillHole; }
  RemoveBracketWidget* RemoveBracket() const { return m_removeBracket; }
  RemoveAttachWidget* RemoveAttach() const { return m_removeAttach; }
  AutoMarkFDIWidget* AutoMarkFdi() const { return m_autoMarkFdi; }
  ManualMarkFDIWidget* ManualMarkFdi() const { return m_manualMarkFdi; }
  CutToothWidget* CutTooth() const { return m_cutTooth; }
  GenerateToothRootWidget* GenerateToothRoot() const { return m_generateToothRoot; }
  // The trimming panels of which only one shows at a time, in order.
  QList<QWidget*> ExclusivePanels() const { return *m_exclusive; }

 public slots:
  void UpdateScreen();
  void ShowTrimModelToolbarWidget(bool show);
  void ShowTrimModelWidget();
  void ShowGrindGumWidget();
  void ShowFillHoleWidget();
  void ShowRemoveBracketWidget();
  void ShowRemoveAttachWidget();
  void ShowCutToothWidget(bool show, bool isUpper);
  void HideTrimModelToolbarCurrentWidget();
  void ShowAutoMarkFDIWidget(bool show, bool isUpper);
  void ShowManualMarkFDIWidget(bool show, bool isUpper);
  void ShowGenerateToothRootWidget(bool show, bool isUpper);
  void ShowFinishSplittingToothWidget(bool show);
  void NextStep();
  void PrevStep();
  void ClickBtnTemp();
  void MoveNavigateWidget();
  void ChangeNavigateWidgetText();
  void MouseEnterPatientInfoSmallWidget();
  void MouseLeavePatientInfoWidget();
  void ShowNavigateWidget(bool show);
  void onSmoothnessControlChange(PolishingType type);
  void onGrindSizeChange(int size);
  void onGrindPowerChange(int strength);
  void onAutoFillHoleBtnClick();

 private:
  void InitTrimConnections();
  void InitWizardConnections();
  void ShowTrimPanel(QWidget* panel, int operation);
  // Runs call on the repair block, when the manager holds one.
  template <typename Call>
  void Repair(Call&& call);
  void SelectRepairOperation(int code);
  void HideDemonstration();
  // Connects a panel's demonstration request to the design host's player.
  template <typename Panel, typename Signal>
  void ConnectDemonstration(Panel* panel, Signal signal);

  const PanelHostContext& m_context;
  ViewpointControlWidget* m_viewpoint = nullptr;
  PatientInfoWidget* m_patientInfo = nullptr;
  UndoAndRedoWidget* m_undoRedo = nullptr;
  StateViewManager* m_stateViews = nullptr;
  QPushButton* m_btnTemp = nullptr;
  TrimModelToolbarWidget* m_trimToolbar = nullptr;
  TrimModelWidget* m_trimModel = nullptr;
  std::shared_ptr<QList<QWidget*>> m_exclusive;
  GrindGumWidget* m_grindGum = nullptr;
  FillHoleWidget* m_fillHole = nullptr;
  RemoveBracketWidget* m_removeBracket = nullptr;
  RemoveAttachWidget* m_removeAttach = nullptr;
  AutoMarkFDIWidget* m_autoMarkFdi = nullptr;
  ManualMarkFDIWidget* m_manualMarkFdi = nullptr;
  CutToothWidget* m_cutTooth = nullptr;
  GenerateToothRootWidget* m_generateToothRoot = nullptr;
  FinishSplittingToothWidget* m_finishSplitting = nullptr;
  NavigateWidget* m_navigate = nullptr;
  PatientInfoSmallWidget* m_patientInfoSmall = nullptr;
  MoveToothWidget* m_moveTooth = nullptr;
  ViewpointControlFB* m_viewpointBlock = nullptr;
};
