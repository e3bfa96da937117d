/*
 * Creates the wizard's panels, connects them to the state views and function blocks, and carries
 * out the resulting show, hide and step requests. The calls must come in order:
 * CreateViewpointPanels and CreatePanels make the objects, then InitViewpointConnections and
 * InitPanels connect them. Afterwards control arrives by signal: the state views ask for panels to
 * appear, the panels ask for work on the repair block, and the navigation bar moves the current
 * state view forward or back. Function blocks are mostly looked up at the moment of use, and a
 * missing one turns the request into nothing.
 */
#include "wizard/WizardPanelHost.h"

#include <QAction>
#include <QPushButton>

#include <vtkRenderWindow.h>

#include "ActionManager.h"
#include "BlockCall.h"
#include "PanelHostContext.h"
#include "SharedHelpers.h"
#include "SmallSharedWidgets.h"
#include "VTKOpenGLWidget.h"
#include "core/FunctionBlockManager.h"
#include "core/ViewpointControlFB.h"
#include "prepare/RepairModelFB.h"
#include "prepare/SplitTeethFB.h"
#include "wizard/AutoMarkFDIWidget.h"
#include "wizard/CutToothWidget.h"
#include "wizard/FillHoleWidget.h"
#include "wizard/FinishSplittingToothWidget.h"
#include "wizard/GenerateToothRootWidget.h"
#include "wizard/GrindGumWidget.h"
#include "wizard/ManualMarkFDIWidget.h"
#include "wizard/MoveToothWidget.h"
#include "wizard/NavigateWidget.h"
#include "wizard/PatientInfoWidget.h"
#include "wizard/LassoRemovalWidget.h"
#include "wizard/StateViewManager.h"
#include "wizard/TrimModelToolbarWidget.h"
#include "wizard/TrimModelWidget.h"
#include "wizard/UndoAndRedoWidget.h"
#include "wizard/ViewpointControlWidget.h"

// The context is held by reference, so it must outlive this host; changes made to it later are
// seen here.
WizardPanelHost::WizardPanelHost(const PanelHostContext& context) : m_context(context) {}

// Can be defined here instead of in the header because it is private and its uses are all in this
// source file. The block is fetched anew for each call, so no pointer to it is kept.
template <typename Call>
void WizardPanelHost::Repair(Call&& call) {
  WithBlock<RepairModelFB>(m_context.blocks, FB_REPAIR_MODEL, std::forward<Call>(call));
}

// The viewpoint bar looks up its block in its constructor, so the function blocks have to be
// registered before this runs.
void WizardPanelHost::CreateViewpointPanels() {
  QWidget* view = m_context.view;
  m_viewpoint = new ViewpointControlWidget(view, m_context.blocks, m_context.actions);
  m_patientInfo = new PatientInfoWidget(view);
}

// Several panels look up blocks or singletons in their own constructors,
// so the order is kept.
void WizardPanelHost::CreatePanels() {
  QWidget* view = m_context.view;
  m_undoRedo = new UndoAndRedoWidget(view, m_context.blocks);
  // Set here and not in the first creation step, which is why InitViewpointConnections must wait
  // until CreatePanels has run.
  m_stateViews = StateViewManager::GetInstance();
  m_btnTemp = new QPushButton(view);
  m_trimToolbar = new TrimModelToolbarWidget(view);
  m_trimModel = new TrimModelWidget(view);
  // Starts empty and is filled by InitTrimConnections. ExclusivePanels dereferences it, so that
  // must not be called before this point.
  m_exclusive = std::make_shared<QList<QWidget*>>();
  m_grindGum = new GrindGumWidget(view);
  m_fillHole = new FillHoleWidget(view);
  m_removeBracket = new RemoveBracketWidget(view);
  m_removeAttach = new RemoveAttachWidget(view);
  m_autoMarkFdi = new AutoMarkFDIWidget(view);
  m_manualMarkFdi = new ManualMarkFDIWidget(view, m_context.blocks);
  m_cutTooth = new CutToothWidget(view, m_context.blocks);
  m_generateToothRoot = new GenerateToothRootWidget(view);
  m_finishSplitting = new FinishSplittingToothWidget(view, m_context.blocks);
  m_navigate = new NavigateWidget(view);
  m_patientInfoSmall = new PatientInfoSmallWidget(view);
  m_moveTooth = new MoveToothWidget(view);
}

// Needs m_viewpoint from the first creation step and m_stateViews from the second; connecting a
// null object would leave the bar deaf to the state views.
void WizardPanelHost::InitViewpointConnections() {
  connect(m_viewpoint, &ViewpointControlWidget::UpdateScreen, this, &WizardPanelHost::UpdateScreen);
  connect(m_stateViews, &StateViewManager::SetAllViewpointButtonEnabel, m_viewpoint,
          &ViewpointControlWidget::SetAllButtonEnable);
  connect(m_stateViews, &StateViewManager::SetViewpointUpperButtonEnabel, m_viewpoint,
          &ViewpointControlWidget::SetUpperButtonEnable);
  connect(m_stateViews, &StateViewManager::SetViewpointLowerButtonEnabel, m_viewpoint,
          &ViewpointControlWidget::SetLowerButtonEnable);
  // ViewpointBlock() returns null until this line has run, and stays null if the manager holds no
  // block of this type.
  m_viewpointBlock = dynamic_cast<ViewpointControlFB*>(m_context.blocks->GetFunctionBlock(FB_VIEWPOINT_CONTROL));
}

template <typename Panel, typename Signal>
void WizardPanelHost::ConnectDemonstration(Panel* panel, Signal signal) {
  // The design host is optional. Without one no connection is made, and the panel's demonstration
  // request has no effect through this path.
  if (m_context.design) connect(panel, signal, m_context.design, &DesignPanels::onOperateVideoPlay);
}

// Panels are hidden explicitly because a child widget that was never hidden would appear together
// with its parent view. Connections are made once per call, so a second call would make each slot
// run twice per signal.
void WizardPanelHost::InitPanels() {
  m_btnTemp->setFixedSize(100, 100);
  m_btnTemp->setText(tr("Temp"));
  m_btnTemp->hide();
  connect(m_btnTemp, &QPushButton::clicked, this, &WizardPanelHost::ClickBtnTemp);
  InitTrimConnections();
  InitWizardConnections();

  m_navigate->hide();
  connect(m_stateViews, &StateViewManager::ChangeStateViewText, this, &WizardPanelHost::ChangeNavigateWidgetText);
  // The bar is centred by its own width, so a change of its size calls for a new position.
  connect(m_navigate, &NavigateWidget::ResizeNavigateWidget, this, &WizardPanelHost::MoveNavigateWidget);
  connect(m_navigate, &NavigateWidget::PressedNextStepButton, this, &WizardPanelHost::NextStep);
  connect(m_navigate, &NavigateWidget::PressedPrevStepButton, this, &WizardPanelHost::PrevStep);
  connect(m_stateViews, &StateViewManager::ShowNavigateWidget, this, &WizardPanelHost::ShowNavigateWidget);
  // The small patient panel is not hidden here: it is the resting state, and the full panel
  // replaces it only while the mouse is on it.
  connect(m_patientInfoSmall, &PatientInfoSmallWidget::MouseEnter, this,
          &WizardPanelHost::MouseEnterPatientInfoSmallWidget);
  m_patientInfo->hide();
  connect(m_patientInfo, &PatientInfoWidget::MouseLeave, this, &WizardPanelHost::MouseLeavePatientInfoWidget);

  // The tooth-move panel feeds the design host's movement table.
  m_moveTooth->hide();
  if (m_context.design)
    connect(m_moveTooth, &MoveToothWidget::UpdateMovementTable, m_context.design, &DesignPanels::UpdateFromMoveTooth);
}

// The trimming panels are reached through the toolbar, not directly from the state views. The
// order of the AddExclusiveWidget calls is the order ExclusivePanels returns: trim, grind, fill,
// bracket, attachment. It differs from the operation codes, where attachment is 3 and bracket 4,
// so a list position must not be used as a code.
void WizardPanelHost::InitTrimConnections() {
  m_trimToolbar->hide();
  connect(m_stateViews, &StateViewManager::ShowTrimModelToolbarWidget, this,
          &WizardPanelHost::ShowTrimModelToolbarWidget);
  connect(m_stateViews, &StateViewManager::ShowTrimModelToolbarCurrentWidget, m_trimToolbar,
          &TrimModelToolbarWidget::ShowTrimModelToolbarCurrentWidget);
  connect(m_trimToolbar, &TrimModelToolbarWidget::ShowGenerateSegmentationLineWidget, this,
          &WizardPanelHost::ShowTrimModelWidget);
  connect(m_trimToolbar, &TrimModelToolbarWidget::ShowGrindGumWidget, this, &WizardPanelHost::ShowGrindGumWidget);
  connect(m_trimToolbar, &TrimModelToolbarWidget::ShowFillHoleWidget, this, &WizardPanelHost::ShowFillHoleWidget);
  connect(m_trimToolbar, &TrimModelToolbarWidget::ShowRemoveBracketWidget, this,
          &WizardPanelHost::ShowRemoveBracketWidget);
  connect(m_trimToolbar, &TrimModelToolbarWidget::ShowRemoveAttachWidget, this,
          &WizardPanelHost::ShowRemoveAttachWidget);
  connect(m_trimToolbar, &TrimModelToolbarWidget::HideTrimModelToolbarCurrentWidget, this,
          &WizardPanelHost::HideTrimModelToolbarCurrentWidget);

  // The trimming panel's signals go straight to the repair block through lambdas. Its result
  // status is reduced to a flag: 2 turns the display on, while 0 or 1 turns it off.
  m_trimModel->hide();
  AddExclusiveWidget(*m_exclusive, m_trimModel);
  ConnectDemonstration(m_trimModel, &TrimModelWidget::triggerOnOperateVideoPlay);
  // The repair block is looked up when the signal comes.
  connect(m_trimModel, &TrimModelWidget::triggerDisplayResultStatus, this,
          [this](int status) { Repair([status](RepairModelFB& b) { b.SetDisplayCuttingResultFlag(status == 2); }); });
  connect(m_trimModel, &TrimModelWidget::triggerAutoCalCuttingLine, this,
          [this] { Repair([](RepairModelFB& b) { b.AutoCalCuttingLine(); }); });
  connect(m_trimModel, &TrimModelWidget::triggerDrawCuttingLine, this,
          [this] { Repair([](RepairModelFB& b) { b.StartDrawCuttingLine(); }); });
  connect(m_trimModel, &TrimModelWidget::triggerConfirmToCrop, this,
          [this] { Repair([](RepairModelFB& b) { b.OnCutButtonDown(); }); });

  m_grindGum->hide();
  AddExclusiveWidget(*m_exclusive, m_grindGum);
  ConnectDemonstration(m_grindGum, &GrindGumWidget::triggerOnOperateVideoPlay);
  // The three grinding settings go through slots that first select the grinding operation again,
  // instead of calling the block directly as the trimming signals do.
  connect(m_grindGum, &GrindGumWidget::smoothnessControled, this, &WizardPanelHost::onSmoothnessControlChange);
  connect(m_grindGum, &GrindGumWidget::grindSizeChanged, this, &WizardPanelHost::onGrindSizeChange);
  connect(m_grindGum, &GrindGumWidget::grindPowerChanged, this, &WizardPanelHost::onGrindPowerChange);

  m_fillHole->hide();
  AddExclusiveWidget(*m_exclusive, m_fillHole);
  ConnectDemonstration(m_fillHole, &FillHoleWidget::triggerOnOperateVideoPlay);
  connect(m_fillHole, &FillHoleWidget::autoFillHoleBtnClicked, this, &WizardPanelHost::onAutoFillHoleBtnClick);

  m_removeBracket->hide();
  AddExclusiveWidget(*m_exclusive, m_removeBracket);
  ConnectDemonstration(m_removeBracket, &RemoveBracketWidget::triggerOnOperateVideoPlay);

  m_removeAttach->hide();
  AddExclusiveWidget(*m_exclusive, m_removeAttach);
  ConnectDemonstration(m_removeAttach, &RemoveAttachWidget::triggerOnOperateVideoPlay);
}

// Automatic and manual marking can each be requested by the state views or by the other panel. The
// slots change the visibility of their own panel only, so showing one does not hide the other
// here.
void WizardPanelHost::InitWizardConnections() {
  m_autoMarkFdi->hide();
  connect(m_stateViews, &StateViewManager::ShowAutoMarkFDIWidget, this, &WizardPanelHost::ShowAutoMarkFDIWidget);
  connect(m_autoMarkFdi, &AutoMarkFDIWidget::ShowManualMarkFDIWidget, this, &WizardPanelHost::ShowManualMarkFDIWidget);
  m_manualMarkFdi->hide();
  connect(m_stateViews, &StateViewManager::ShowManualMarkFDIWidget, this, &WizardPanelHost::ShowManualMarkFDIWidget);
  connect(m_manualMarkFdi, &ManualMarkFDIWidget::ShowAutoMarkFDIWidget, this, &WizardPanelHost::ShowAutoMarkFDIWidget);
  ConnectDemonstration(m_manualMarkFdi, &ManualMarkFDIWidget::triggerOnOperateVideoPlay);
  m_cutTooth->hide();
  connect(m_stateViews, &StateViewManager::ShowCutToothWidget, this, &WizardPanelHost::ShowCutToothWidget);
  ConnectDemonstration(m_cutTooth, &CutToothWidget::triggerOnOperateVideoPlay);
  m_generateToothRoot->hide();
  connect(m_stateViews, &StateViewManager::ShowGenerateToothRootWidget, this,
          &WizardPanelHost::ShowGenerateToothRootWidget);
  ConnectDemonstration(m_generateToothRoot, &GenerateToothRootWidget::triggerOnOperateVideoPlay);
  m_finishSplitting->hide();
  connect(m_stateViews, &StateViewManager::ShowFinishSplittingToothWidget, this,
          &WizardPanelHost::ShowFinishSplittingToothWidget);
}

// Each entry gives a horizontal anchor and offset, then a vertical anchor and offset; the
// navigation bar, for example, is centred across and sits on the lower edge. Both patient panels
// share one place because they replace each other, and so do the two marking panels. Call it after
// both creation steps, or the entries hold null panels.
PanelHostPlaces WizardPanelHost::PanelPlaces() const {
  using P = PanelHostPlace;
  PanelHostPlaces places{
      {m_patientInfo, P::Start, 20, P::Start, 20},    {m_patientInfoSmall, P::Start, 20, P::Start, 20},
      {m_trimToolbar, P::Start, 20, P::Centre, 0},    {m_viewpoint, P::Centre, 0, P::Start, 30},
      {m_finishSplitting, P::Centre, 0, P::End, 127}, {m_navigate, P::Centre, 0, P::End, 0},
      {m_undoRedo, P::End, 20, P::Start, 20},         {m_autoMarkFdi, P::End, 20, P::Centre, 0},
      {m_manualMarkFdi, P::End, 20, P::Centre, 0},    {m_btnTemp, P::End, 0, P::End, 0},
  };
  // The element type is given because these are pointers to eight different classes. All share one
  // place, at the right edge and centred in height.
  for (QWidget* panel : std::initializer_list<QWidget*>{m_trimModel, m_grindGum, m_fillHole, m_removeBracket,
                                                        m_removeAttach, m_cutTooth, m_generateToothRoot, m_moveTooth})
    places.append({panel, P::End, 0, P::Centre, 0});
  return places;
}

// ---------------------------------------------------------------- switching

void WizardPanelHost::UpdateScreen() { m_context.view->renderWindow()->Render(); }
void WizardPanelHost::ShowTrimModelToolbarWidget(bool show) { m_trimToolbar->setVisible(show); }
void WizardPanelHost::ClickBtnTemp() {}
// Hides the panels only; the repair block keeps the operation that was selected last.
void WizardPanelHost::HideTrimModelToolbarCurrentWidget() { HideExclusiveWidgets(*m_exclusive); }

// The codes must agree between the Show slots below (0 to 4) and the setting slots at the end,
// which use 1 for grinding and 2 for hole filling.
void WizardPanelHost::SelectRepairOperation(int code) {
  Repair([code](RepairModelFB& b) { b.SetOperateType(code); });
}

// Called before a trimming panel is switched and before a step, so that a demonstration does not
// stay open over a tool it does not belong to.
void WizardPanelHost::HideDemonstration() {
  if (m_context.design) m_context.design->onOperateVideoWidgetHide();
}

// Each trimming panel: the demonstration window goes, only this panel of the
// exclusive list shows, and the repair block takes the panel's operation.
void WizardPanelHost::ShowTrimPanel(QWidget* panel, int operation) {
  HideDemonstration();
  ShowExclusiveWidget(*m_exclusive, panel);
  SelectRepairOperation(operation);
}

// The number is the repair operation that goes with the panel; a wrong one would show one tool
// while the block works as another.
void WizardPanelHost::ShowTrimModelWidget() { ShowTrimPanel(m_trimModel, 0); }
void WizardPanelHost::ShowGrindGumWidget() { ShowTrimPanel(m_grindGum, 1); }
void WizardPanelHost::ShowFillHoleWidget() { ShowTrimPanel(m_fillHole, 2); }
void WizardPanelHost::ShowRemoveAttachWidget() { ShowTrimPanel(m_removeAttach, 3); }
void WizardPanelHost::ShowRemoveBracketWidget() { ShowTrimPanel(m_removeBracket, 4); }

// The jaw is set before the panel becomes visible, so it never appears with the previous jaw. The
// drag range is reset on hiding as well as on showing.
void WizardPanelHost::ShowCutToothWidget(bool show, bool isUpper) {
  m_cutTooth->SetIsUpper(isUpper);
  m_cutTooth->setVisible(show);
  m_cutTooth->ResetDragRange();
}

void WizardPanelHost::ShowAutoMarkFDIWidget(bool show, bool isUpper) {
  m_autoMarkFdi->setVisible(show);
  m_autoMarkFdi->SetIsUpper(isUpper);
  // Hiding ends here, so the blocks change state only when the panel is shown.
  if (!show) return;
  // Automatic marking first ends seed picking for the jaw concerned (isUpper true passes
  // kUpperArch) and then opens the tooth id block. ShowManualMarkFDIWidget does the reverse: it
  // returns to editing seeds and closes that block. The two have to stay opposites, or switching
  // panels would leave the blocks in the state of the other one.
  WithBlock<SplitTeethFB>(m_context.blocks, FB_SPLIT_TEETH,
                          [isUpper](SplitTeethFB& b) { b.OnFinishPickSeedPoint(isUpper ? kUpperArch : kLowerArch); });
  if (AbstractFunctionBlock* block = m_context.blocks->GetFunctionBlock(FB_SET_TEETH_ID_AND_TYPE))
    block->OpenFunctionBlock();
}

void WizardPanelHost::ShowManualMarkFDIWidget(bool show, bool isUpper) {
  m_manualMarkFdi->setVisible(show);
  m_manualMarkFdi->SetIsUpper(isUpper);
  if (!show) return;
  // Unlike the automatic case, no jaw is passed on to the split block here; isUpper reaches just
  // the panel.
  WithBlock<SplitTeethFB>(m_context.blocks, FB_SPLIT_TEETH, [](SplitTeethFB& b) { b.EditSeed(); });
  if (AbstractFunctionBlock* block = m_context.blocks->GetFunctionBlock(FB_SET_TEETH_ID_AND_TYPE))
    block->CloseFunctionBlock();
}

void WizardPanelHost::ShowGenerateToothRootWidget(bool show, bool isUpper) {
  m_generateToothRoot->SetIsUpper(isUpper);
  m_generateToothRoot->setVisible(show);
}

void WizardPanelHost::ShowFinishSplittingToothWidget(bool show) {
  // Refreshed before it is shown, so that old tooth states are not seen first.
  if (show) m_finishSplitting->UpdateToothStates();
  m_finishSplitting->setVisible(show);
  // Position is worked out after the update, with the panel's current size. In a view of 1000 by
  // 800, a panel of 400 by 100 goes to x = (1000 - 400) / 2 = 300 and y = 800 - 100 - 130 = 570.
  PanelHostContext::Place(m_finishSplitting, (m_context.Width() - m_finishSplitting->width()) / 2,
                          m_context.Height() - m_finishSplitting->height() - 130);
}

void WizardPanelHost::NextStep() {
  // Refuses a press that arrives while a step is still running, for instance if the step processes
  // events. The test stands before HideDemonstration, so a refused press changes nothing.
  if (m_stateViews->GetIsBusy()) return;
  HideDemonstration();
  // There is no return between setting and clearing the flag. A new early exit in between must
  // clear it too, or both step buttons would stop responding.
  m_stateViews->SetIsBusy(true);
  AbstractStateView* view = m_stateViews->GetCurrentStateView();
  // Extra work on leaving view 13: action 8 is checked and the observer is attached to the virtual
  // root block. Both happen before OnNextStep, so they are in place when the step runs.
  if (view && view->GetId() == 13) {
    if (QAction* gum = m_context.actions->GetAction(8)) gum->setChecked(true);
    if (AbstractFunctionBlock* block = m_context.blocks->GetFunctionBlock(FB_VIRTUAL_ROOT))
      block->AddObserver(m_context.observer);
  }
  if (view) view->OnNextStep();
  m_stateViews->SetIsBusy(false);
}

// Shares the busy flag with NextStep, so a step in one direction also blocks the other. No view
// needs extra work on the way back.
void WizardPanelHost::PrevStep() {
  if (m_stateViews->GetIsBusy()) return;
  HideDemonstration();
  m_stateViews->SetIsBusy(true);
  if (AbstractStateView* view = m_stateViews->GetCurrentStateView()) view->OnPrevStep();
  m_stateViews->SetIsBusy(false);
}

void WizardPanelHost::MoveNavigateWidget() {
  // Centred on the lower edge. In a view of 1001 by 800 a bar of 300 by 60 goes to x = 701 / 2 =
  // 350, the half pixel being dropped, and y = 740.
  PanelHostContext::Place(m_navigate, (m_context.Width() - m_navigate->width()) / 2,
                          m_context.Height() - m_navigate->height());
}

// Copies button styles, button texts and hint from the current state view. With no current view
// the bar keeps what it showed before.
void WizardPanelHost::ChangeNavigateWidgetText() {
  AbstractStateView* view = m_stateViews->GetCurrentStateView();
  if (!view) return;
  m_navigate->SetPrevStepButtonState(view->GetPrevButtonStyle());
  m_navigate->SetNextStepButtonState(view->GetNextButtonStyle());
  m_navigate->SetPrevStepButtonText(view->GetPrevStepText());
  m_navigate->SetNextStepButtonText(view->GetNextStepText());
  m_navigate->SetHintText(view->GetTipText());
}

void WizardPanelHost::MouseEnterPatientInfoSmallWidget() {
  m_patientInfoSmall->hide();
  // Raised before it is shown so that sibling panels lying over the same corner do not cover it.
  m_patientInfo->raise();
  m_patientInfo->show();
}

// Undoes MouseEnterPatientInfoSmallWidget; exactly one of the two panels is left visible after
// either slot.
void WizardPanelHost::MouseLeavePatientInfoWidget() {
  m_patientInfo->hide();
  m_patientInfoSmall->show();
}

void WizardPanelHost::ShowNavigateWidget(bool show) { m_navigate->setVisible(show); }

// Selects grinding first, so the setting meets the right operation even if another was active.
// After hole filling (2), for example, the block receives 1 and then the polishing type. The size
// and strength slots follow the same order.
void WizardPanelHost::onSmoothnessControlChange(PolishingType type) {
  SelectRepairOperation(1);
  Repair([type](RepairModelFB& b) { b.SetPolishingType(type); });
}
void WizardPanelHost::onGrindSizeChange(int size) {
  SelectRepairOperation(1);
  Repair([size](RepairModelFB& b) { b.SetPolishingSize(size); });
}
void WizardPanelHost::onGrindPowerChange(int strength) {
  SelectRepairOperation(1);
  Repair([strength](RepairModelFB& b) { b.SetPolishingStrength(strength); });
}
// Operation 2 is the code ShowFillHoleWidget uses; it is selected again before filling because the
// block may have been given another code since the panel opened.
void WizardPanelHost::onAutoFillHoleBtnClick() {
  SelectRepairOperation(2);
  Repair([](RepairModelFB& b) { b.AutoFillHole(); });
}
