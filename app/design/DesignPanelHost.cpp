/*
 * Builds the design panels, works out their places and switches them on and off in answer to
 * signals from other widgets. Creation comes first: the wiring methods use the panels without
 * testing them, and InitPanels needs the bite, tool and floating ones together. After that
 * StateViewManager asks for panels to appear, the playback and step panels pass nodes and steps to
 * each other, and the wizard's arch choice reaches the movement table. The selected tooth and the
 * last chosen arch are kept as members and decide which half of that table is shown. The wizard
 * and cases links may be null and are tested before use.
 */
#include "design/DesignPanelHost.h"

#include <QAction>

#include "ActionManager.h"
#include "PanelHostContext.h"
#include "VTKOpenGLWidget.h"
#include "core/FunctionBlockManager.h"
#include "design/AdjustCoordinateAxisWidget.h"
#include "design/AdjustCoordinateSystemFramelessWidget.h"
#include "design/AdjustFACCWidget.h"
#include "design/AiDentalArchAdjustWidget.h"
#include "design/AiDentalArchSettingWidget.h"
#include "design/AttachmentWidget.h"
#include "design/AutoPlayIntro.h"
#include "design/BoltonFramelessWidget.h"
#include "design/CoveringPositionWidget.h"
#include "design/DesignToolBigWidget.h"
#include "design/DesignToolSmallWidget.h"
#include "design/ExtractFramelessWidget.h"
#include "design/IPROrGapValueSetting.h"
#include "design/IPRSettingWidget.h"
#include "design/JawJumpWidget.h"
#include "design/MovementAmountFramelessWidget.h"
#include "design/NewAiAlignWidget.h"
#include "design/OverlayWidget.h"
#include "design/SaveTargetFramelessWidget.h"
#include "design/SectionWidget.h"
#include "design/TeethCuteHatWidget.h"
#include "design/ToothWidthFramelessWidget.h"
#include "design/TreatmentPlayWidget.h"
#include "design/TreatmentStepWidget.h"
#include "design/ViewerToolBigWidget.h"
#include "design/ViewerToolSmallWidget.h"
#include "wizard/StateViewManager.h"
#include "wizard/UndoAndRedoWidget.h"
#include "wizard/ViewpointControlWidget.h"

DesignPanelHost::DesignPanelHost(PanelHostContext& context) : m_context(context) {}

// Panels on the view go with it; the parentless windows go here (the
// extraction window with its shared pointer).
DesignPanelHost::~DesignPanelHost() {
  // Deleting a null pointer does nothing, so the loop also works when a creation step never ran.
  // The extraction window is skipped because its shared pointer would otherwise delete it a second
  // time. A new window made without a parent has to be added to Windows(), or nothing here frees
  // it.
  for (QWidget* window : Windows())
    if (window != m_extract.data()) delete window;
}

// The list is built from the current pointers on each call, so entries are null until the matching
// creation step has run.
QList<QWidget*> DesignPanelHost::Windows() const {
  return {m_autoPlayIntro, m_saveTarget, m_extract.data(),        m_bolton,
          m_movementTable, m_toothWidth, m_adjustCoordinateSystem};
}

// The main panel m_newAiAlign is left out. HideAiAlignPanels names these same five plus the main
// one, so a new sub-panel has to be added in both places.
QList<QWidget*> DesignPanelHost::AiAlignSubPanels() const {
  return {m_archSetting, m_archAdjust, m_coveringPosition, m_iprSetting, m_iprOrGapValues};
}

void DesignPanelHost::CreateAxisPanels() {
  m_adjustAxis = new AdjustCoordinateAxisWidget(m_context.view);
  // No parent, so the view does not destroy it; it lives until the destructor walks Windows().
  m_autoPlayIntro = new AutoPlayIntro(nullptr);
}

void DesignPanelHost::CreateBiteAndCapPanels() {
  m_teethCuteHat = new TeethCuteHatWidget(m_context.view);
  m_jawJump = new JawJumpWidget(m_context.view);
}

void DesignPanelHost::CreateToolPanels() {
  QWidget* view = m_context.view;
  m_designToolSmall = new DesignToolSmallWidget(view, m_context.actions);
  m_treatmentPlay = new TreatmentPlayWidget(view);
  m_adjustFacc = new AdjustFACCWidget(view);
  m_treatmentStep = new TreatmentStepWidget(view);
  m_viewerToolSmall = new ViewerToolSmallWidget(view, m_context.actions);
  m_viewerToolBig = new ViewerToolBigWidget(view, m_context.actions);
  m_saveTarget = new SaveTargetFramelessWidget(nullptr);
  m_designToolBig = new DesignToolBigWidget(view, m_context.actions);
  // The window goes straight into the shared pointer, so it is freed when the last holder lets go
  // and must not be deleted through the raw pointer that Extraction() returns.
  m_extract = QSharedPointer<ExtractFramelessWidget>(new ExtractFramelessWidget(nullptr));
}

// Has to run before InitPanels, which connects the playback panel to m_movementTable and hides
// several of the panels made here.
void DesignPanelHost::CreateFloatingPanels() {
  QWidget* view = m_context.view;
  m_bolton = new BoltonFramelessWidget(nullptr);
  m_movementTable = new MovementAmountFramelessWidget(nullptr);
  m_toothWidth = new ToothWidthFramelessWidget(nullptr);
  m_attachment = new AttachmentWidget(view);
  m_overlay = new OverlayWidget(view, m_context.blocks);
  m_newAiAlign = new NewAiAlignWidget(view);
  m_archSetting = new AiDentalArchSettingWidget(view);
  m_archAdjust = new AiDentalArchAdjustWidget(view, m_context.blocks);
  m_coveringPosition = new CoveringPositionWidget(view);
  m_iprSetting = new IPRSettingWidget(view);
  m_iprOrGapValues = new IPROrGapValueSetting(view);
  m_adjustCoordinateSystem = new AdjustCoordinateSystemFramelessWidget(nullptr);
  m_section = new SectionWidget(view, m_context.blocks);
}

// Needs CreateAxisPanels first, since both panels are hidden through unchecked pointers at the
// end.
void DesignPanelHost::InitAxisConnections() {
  connect(StateViewManager::GetInstance(), &StateViewManager::ShowCoordinateAjustWidget, this,
          &DesignPanelHost::ShowCoordinateAdjustWidget);
  connect(m_adjustAxis, &AdjustCoordinateAxisWidget::triggerOnOperateVideoPlay, this,
          &DesignPanelHost::onOperateVideoPlay);
  m_adjustAxis->hide();
  m_autoPlayIntro->hide();
}

// In Qt a child widget that was not hidden explicitly appears together with its parent, so the
// view's panels are hidden here and wait for a slot or an action to show them. Top-level windows
// stay invisible until they are shown, which is why some of them are not mentioned.
void DesignPanelHost::InitPanels() {
  m_jawJump->hide();
  m_designToolSmall->hide();
  connect(m_designToolSmall, &DesignToolSmallWidget::ShowDesignToolBigWidget, this,
          &DesignPanelHost::ShowDesignToolBigWidget);
  InitPlaybackConnections();

  m_adjustFacc->hide();
  connect(StateViewManager::GetInstance(), &StateViewManager::ShowAdjustFACCWidget, this,
          &DesignPanelHost::ShowAdjustFACCWidget);
  connect(m_adjustFacc, &AdjustFACCWidget::triggerOnOperateVideoPlay, this, &DesignPanelHost::onOperateVideoPlay);
  m_treatmentStep->hide();
  m_viewerToolSmall->hide();
  connect(m_viewerToolSmall, &ViewerToolSmallWidget::ShowViewerToolBigWidget, this,
          &DesignPanelHost::ShowViewerToolBigWidget);
  m_viewerToolBig->hide();
  connect(m_viewerToolBig, &ViewerToolBigWidget::ShowViewerToolSmallWidget, this,
          &DesignPanelHost::ShowViewerToolSmallWidget);
  m_saveTarget->hide();
  m_designToolBig->hide();
  connect(m_designToolBig, &DesignToolBigWidget::ShowDesignToolSmallWidget, this,
          &DesignPanelHost::ShowDesignToolSmallWidget);

  // These only need hiding at this point; the alignment panels among them are wired by
  // InitAiAlignConnections. The list type is spelled out because the members have different
  // pointer types, from which a bare brace list could not deduce a common one.
  for (QWidget* widget : std::initializer_list<QWidget*>{m_attachment, m_overlay, m_newAiAlign, m_archSetting,
                                                         m_archAdjust, m_coveringPosition, m_iprSetting,
                                                         m_iprOrGapValues, m_section, m_bolton, m_teethCuteHat})
    widget->hide();
}

// Playback and step panel are linked in both directions: the selected node, the arch side and the
// step go from playback to the step panel, and a recalculation request comes back. Either of them
// can ask for the step panel through ShowStepAdjustWidget.
void DesignPanelHost::InitPlaybackConnections() {
  m_treatmentPlay->hide();
  connect(m_treatmentPlay, &TreatmentPlayWidget::ShowStepAdjustWidget, this, &DesignPanelHost::ShowStepAdjustWidget);
  connect(m_treatmentPlay, &TreatmentPlayWidget::SendSelectedNode, m_treatmentStep,
          &TreatmentStepWidget::SendSelectedNode);
  connect(m_treatmentStep, &TreatmentStepWidget::RecaculateNode, m_treatmentPlay, &TreatmentPlayWidget::RecaculateNode);
  connect(m_treatmentStep, &TreatmentStepWidget::ShowStepAdjustWidget, this, &DesignPanelHost::ShowStepAdjustWidget);
  connect(m_treatmentPlay, &TreatmentPlayWidget::SendIsUpper, m_treatmentStep, &TreatmentStepWidget::SendIsUpper);
  connect(m_treatmentPlay, &TreatmentPlayWidget::SendStep, m_treatmentStep, &TreatmentStepWidget::SendStep);
  connect(m_treatmentPlay, &TreatmentPlayWidget::UpdateMovementTable, this, &DesignPanelHost::UpdateMovementTable);
  // The scheme dialogs and lists belong to the cases side. Without it the playback panel still
  // works with the step panel and the movement table, and its scheme signals have no receiver from
  // here.
  if (CasesPanels* cases = m_context.cases) {
    connect(m_treatmentPlay, &TreatmentPlayWidget::updateSchemeList, cases, &CasesPanels::UpdateSchemeLists);
    connect(m_treatmentPlay, &TreatmentPlayWidget::ShowSchemeSelectionDialog, cases,
            &CasesPanels::ShowSchemeSelectionDialog);
    connect(m_treatmentPlay, &TreatmentPlayWidget::ShowMineProgressDialog, cases, &CasesPanels::ShowMineProgressDialog);
    connect(m_treatmentPlay, &TreatmentPlayWidget::HideMineProgressDialog, cases, &CasesPanels::HideMineProgressDialog);
  }
  connect(m_treatmentPlay, &TreatmentPlayWidget::schemeLoaded, this, &DesignPanelHost::onSchemeLoad);
  connect(m_treatmentPlay, &TreatmentPlayWidget::TriggerStepUpdated, m_movementTable,
          &MovementAmountFramelessWidget::onToothStepUpdate);
  connect(m_treatmentPlay, &TreatmentPlayWidget::TotalStepInit, m_movementTable,
          &MovementAmountFramelessWidget::onTotalStepInit);
  InitPlaybackArchConnections();
}

// Three connections, called in this order: playback, title, movement table.
void DesignPanelHost::InitPlaybackArchConnections() {
  // Without a wizard there is no viewpoint widget to listen to, and m_movementArchType keeps its
  // value until ChangeMovementTable is called some other way.
  if (!m_context.wizard) return;
  ViewpointControlWidget* viewpoint = m_context.wizard->Viewpoint();
  // Qt calls directly connected slots in the order of their connection, so moving one of these
  // lines changes the order in which the receivers react to an arch change.
  connect(viewpoint, &ViewpointControlWidget::UpdateArchVisible, m_treatmentPlay,
          &TreatmentPlayWidget::UpdateArchVisible);
  connect(viewpoint, &ViewpointControlWidget::UpdateArchVisible, this, &DesignPanelHost::ShowAIAlignTitle);
  connect(viewpoint, &ViewpointControlWidget::UpdateArchVisible, this, &DesignPanelHost::ChangeMovementTable);
}

void DesignPanelHost::InitToolConnections() {
  connect(StateViewManager::GetInstance(), &StateViewManager::ShowAlignTeethTool, this,
          &DesignPanelHost::ShowAlignTeethTool);
}

// The panels form two levels. The main panel opens the arch setting and the IPR setting; the arch
// setting opens the mid-line, position and IPR value panels. Every signal has to carry the panel's
// AI_ALIGN_SUB_WIDGET value, because the three shared slots choose their work by it. Cancel and
// complete go to different slots, and the arch setting has only a quit signal connected, no
// completion.
void DesignPanelHost::InitAiAlignConnections() {
  connect(m_newAiAlign, &NewAiAlignWidget::tirggerOnDentalArchSettingWidgetOpen, this,
          &DesignPanelHost::onAiAlignTriggerWidgetOpen);
  connect(m_newAiAlign, &NewAiAlignWidget::tirggerOnIPRSettingWidgetOpen, this,
          &DesignPanelHost::onAiAlignTriggerWidgetOpen);
  connect(m_archSetting, &AiDentalArchSettingWidget::triggerOnDentalArchSettingQuit, this,
          &DesignPanelHost::onAiAlignSubWidgetHide);
  connect(m_archSetting, &AiDentalArchSettingWidget::triggerOnMiddleLineAdjustWidgetOpened, this,
          &DesignPanelHost::onAiAlignTriggerWidgetOpen);
  connect(m_archSetting, &AiDentalArchSettingWidget::triggerOnSetPositionWidgetOpened, this,
          &DesignPanelHost::onAiAlignTriggerWidgetOpen);
  connect(m_archSetting, &AiDentalArchSettingWidget::triggerOnIPRValueWidgetOpened, this,
          &DesignPanelHost::onAiAlignTriggerWidgetOpen);
  connect(m_archAdjust, &AiDentalArchAdjustWidget::triggerOnCancelSetting, this,
          &DesignPanelHost::onAiAlignSubWidgetHide);
  connect(m_coveringPosition, &CoveringPositionWidget::triggerOnCancelSetting, this,
          &DesignPanelHost::onAiAlignSubWidgetHide);
  connect(m_iprSetting, &IPRSettingWidget::triggerOnCancelSetting, this, &DesignPanelHost::onAiAlignSubWidgetHide);
  connect(m_iprOrGapValues, &IPROrGapValueSetting::triggerOnCancelSetting, this,
          &DesignPanelHost::onAiAlignSubWidgetHide);
  connect(m_iprOrGapValues, &IPROrGapValueSetting::triggerOnCompleteSetting, this,
          &DesignPanelHost::onAiAlignSubWidgetComplete);
  connect(m_archAdjust, &AiDentalArchAdjustWidget::triggerOnCompleteSetting, this,
          &DesignPanelHost::onAiAlignSubWidgetComplete);
  connect(m_coveringPosition, &CoveringPositionWidget::triggerOnCompleteSetting, this,
          &DesignPanelHost::onAiAlignSubWidgetComplete);
  connect(m_iprSetting, &IPRSettingWidget::triggerOnCompleteSetting, this,
          &DesignPanelHost::onAiAlignSubWidgetComplete);
}

// Each entry gives a panel, then anchor and offset across, then anchor and offset down. The offset
// at End is measured inwards from the far edge, so a negative one pushes the panel past it. For
// the intro in a view 1000 high with a window 200 high, End with -35 gives 1000 - 200 + 35 = 835,
// the same result as in onOperateVideoPlay. Call it after the creation steps, as the pointers are
// copied into the list.
PanelHostPlaces DesignPanelHost::PanelPlaces() const {
  using P = PanelHostPlace;
  PanelHostPlaces places{
      {m_designToolSmall, P::Start, 20, P::Start, 150},
      {m_designToolBig, P::Start, 20, P::Start, 150},
      {m_viewerToolSmall, P::Start, 20, P::End, 20},
      {m_viewerToolBig, P::Start, 20, P::End, 20},
      {m_treatmentPlay, P::Centre, 0, P::End, 60},
      {m_overlay, P::Centre, 0, P::Start, 80},
      {m_section, P::Centre, 0, P::End, 176},
      {m_adjustAxis, P::End, 0, P::Centre, 0},
      {m_autoPlayIntro, P::End, 5, P::End, -35},
      {m_iprOrGapValues, P::Centre, 0, P::End, 30},
      {m_bolton, P::End, 20, P::End, 100},
      {m_toothWidth, P::End, 20, P::End, 100},
      {m_movementTable, P::Centre, 0, P::End, -30},
  };
  // The side panels share one place at the middle of the far edge, so two of them shown together
  // would cover each other.
  for (QWidget* panel :
       std::initializer_list<QWidget*>{m_teethCuteHat, m_jawJump, m_adjustFacc, m_treatmentStep, m_attachment,
                                       m_newAiAlign, m_archSetting, m_archAdjust, m_coveringPosition, m_iprSetting})
    places.append({panel, P::End, 0, P::Centre, 0});
  return places;
}

// ---------------------------------------------------------------- switching

void DesignPanelHost::ShowCoordinateAdjustWidget(bool show) { m_adjustAxis->setVisible(show); }
void DesignPanelHost::ShowJawJumpWidget(bool show) { m_jawJump->setVisible(show); }

// The step panel itself is not shown here: action 29 is the one whose handler, OnStepDesignPanel,
// does that. Setting the check keeps the button in step with the request, and closing also drops
// the node selection in the playback panel.
void DesignPanelHost::ShowStepAdjustWidget(bool show) {
  if (QAction* action = m_context.actions->GetAction(29)) action->setChecked(show);
  if (!show) m_treatmentPlay->ClearNodeSelection();
}

void DesignPanelHost::ShowViewerToolSmallWidget(bool show) { m_viewerToolSmall->setVisible(show); }
void DesignPanelHost::ShowViewerToolBigWidget(bool show) { m_viewerToolBig->setVisible(show); }
void DesignPanelHost::ShowDesignToolBigWidget(bool show) { m_designToolBig->setVisible(show); }
void DesignPanelHost::ShowDesignToolSmallWidget(bool show) { m_designToolSmall->setVisible(show); }

void DesignPanelHost::ShowAlignTeethTool() {
  m_designToolSmall->show();
  m_viewerToolSmall->show();
  if (m_context.cases) m_context.cases->ShowSchemeTool();
  if (!m_context.wizard) return;
  UndoAndRedoWidget* undoRedo = m_context.wizard->UndoRedo();
  undoRedo->SetInitializeButtonVisible(true);
  // Puts the undo widget 20 from the right edge and 20 from the top: with a width of 1200 and a
  // widget 180 wide, x is 1200 - 180 - 20 = 1000.
  PanelHostContext::Place(undoRedo, m_context.Width() - undoRedo->width() - 20, 20);
}

// The arch side is set before the panel becomes visible and is ignored when hiding, so a hide
// request may pass either value.
void DesignPanelHost::ShowAdjustFACCWidget(bool show, bool isUpper) {
  if (show) m_adjustFacc->SetIsUpper(isUpper);
  m_adjustFacc->setVisible(show);
}

void DesignPanelHost::ShowAIAlignTitle(ArchType) {}

namespace {
// In FDI numbering the tens digit is the quadrant and the units digit the tooth, 1 to 8. So 36 is
// lower and 21 is upper, while 39, the -1 for no tooth and milk teeth such as 75 belong to neither
// test.
bool IsLowerFdi(int fdi) { return (fdi >= 31 && fdi <= 38) || (fdi >= 41 && fdi <= 48); }
bool IsUpperFdi(int fdi) { return (fdi >= 11 && fdi <= 18) || (fdi >= 21 && fdi <= 28); }
}  // namespace

// A selected tooth that lies in the other arch cannot stay selected when a single arch is shown.
// With 36 selected, a change to the upper arch resets it to -1 before the table is drawn; with 11
// selected it is kept.
void DesignPanelHost::ChangeMovementTable(ArchType type) {
  if (type == kUpperArch) {
    if (IsLowerFdi(m_currentToothId)) m_currentToothId = -1;
    m_movementTable->ShowUpperMovementTable(true, m_currentToothId);
  } else if (type == kLowerArch) {
    if (IsUpperFdi(m_currentToothId)) m_currentToothId = -1;
    m_movementTable->ShowUpperMovementTable(false, m_currentToothId);
  } else if (type == kBothArch) {
    m_movementTable->ShowUpperMovementTable(true, m_currentToothId);
  }
  // Kept even when the table is hidden, because OnMovementTableAction reads it to choose the arch
  // when the table is next opened.
  m_movementArchType = type;
}

// The tooth has to be stored before the update, since UpdateMovementTable looks at
// m_currentToothId first. It is stored even while the table is hidden, when the update itself
// returns at once.
void DesignPanelHost::UpdateFromMoveTooth(int toothId) {
  m_currentToothId = toothId;
  UpdateMovementTable(toothId);
}

// A loaded scheme makes the overlay's check usable but starts it unchecked. Switching staging off
// withdraws this again, as does OnComparison while action 23 is unchecked.
void DesignPanelHost::onSchemeLoad() {
  if (m_context.cases) m_context.cases->SetSchemeOpened();
  m_overlay->SetCheckable(true);
  m_overlay->Uncheck();
}

void DesignPanelHost::onOperateVideoPlay(QString playFileName) {
  // The place is worked out on every call, so a view resized since the last showing is taken into
  // account. The numbers match the intro's entry in PanelPlaces and have to be changed together
  // with it.
  PanelHostContext::Place(m_autoPlayIntro, m_context.Width() - m_autoPlayIntro->width() - 5,
                          m_context.Height() - m_autoPlayIntro->height() + 35);
  m_autoPlayIntro->show();
  m_autoPlayIntro->onOperateVideoPlay(playFileName);
}

void DesignPanelHost::onOperateVideoWidgetHide() { m_autoPlayIntro->hide(); }
