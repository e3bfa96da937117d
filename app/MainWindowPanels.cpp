// The main window's panel-switching slots and its data-sync slots.
#include "MainWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>

#include <vtkRenderWindow.h>

#include "ActionManager.h"
#include "CurrentCaseStore.h"
#include "LibraryBlockCalls.h"
#include "MineProgressDialog.h"
#include "SharedHelpers.h"
#include "SmallSharedWidgets.h"
#include "VTKOpenGLWidget.h"
#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "core/RenderWindowManager.h"
#include "net/DataSync.h"
#include "widgets/DataSyncProgressDialog.h"
#include "wizard/StateViewManager.h"
// panels
#include "cases/SchemeManagementDialog.h"
#include "cases/SchemeSelectionDialog.h"
#include "cases/SchemeToolWidget.h"
#include "cases/SubmitSchemeFramelessWidget.h"
#include "design/AdjustCoordinateAxisWidget.h"
#include "design/AdjustFACCWidget.h"
#include "design/AiDentalArchAdjustWidget.h"
#include "design/AiDentalArchSettingWidget.h"
#include "design/AutoPlayIntro.h"
#include "design/CoveringPositionWidget.h"
#include "design/DesignToolBigWidget.h"
#include "design/DesignToolSmallWidget.h"
#include "design/IPROrGapValueSetting.h"
#include "design/IPRSettingWidget.h"
#include "design/JawJumpWidget.h"
#include "design/MovementAmountFramelessWidget.h"
#include "design/NewAiAlignWidget.h"
#include "design/OverlayWidget.h"
#include "design/TreatmentPlayWidget.h"
#include "design/ViewerToolBigWidget.h"
#include "design/ViewerToolSmallWidget.h"
#include "wizard/AutoMarkFDIWidget.h"
#include "wizard/CutToothWidget.h"
#include "wizard/FillHoleWidget.h"
#include "wizard/FinishSplittingToothWidget.h"
#include "wizard/GenerateToothRootWidget.h"
#include "wizard/GrindGumWidget.h"
#include "wizard/ManualMarkFDIWidget.h"
#include "wizard/NavigateWidget.h"
#include "wizard/PatientInfoWidget.h"
#include "wizard/RemoveAttachWidget.h"
#include "wizard/RemoveBracketWidget.h"
#include "wizard/TrimModelToolbarWidget.h"
#include "wizard/TrimModelWidget.h"
#include "wizard/UndoAndRedoWidget.h"

void MainWindow::UpdateScreen() { mVTKOpenGLWidget->renderWindow()->Render(); }

void MainWindow::ShowCoordinateAdjustWidget(bool show) { mAdjustCoordinateAxisWidget->setVisible(show); }
void MainWindow::ShowTrimModelToolbarWidget(bool show) { mTrimModelToolbarWidget->setVisible(show); }

namespace {
// The code picks what the repair block does next. The trimming panels use 0 to 4; the grinding and
// hole-filling slots further down reuse 1 and 2, so the numbers must stay the same in both places.
void SelectRepairOperation(int code) { CallBlock(FB_REPAIR_MODEL, "RepairModelFB::SetOperateType", code); }
}  // namespace

// Each trimming panel: the demonstration window goes, only this panel of the
// exclusive list shows, and the repair block takes the panel's operation.
void MainWindow::ShowTrimPanel(QWidget* panel, int operation) {
  mAutoPlayIntro->hide();
  ShowExclusiveWidget(*mExclusiveWidgets, panel);
  SelectRepairOperation(operation);
}

void MainWindow::ShowTrimModelWidget() { ShowTrimPanel(mTrimModelWidget, 0); }
void MainWindow::ShowGrindGumWidget() { ShowTrimPanel(mGrindGumWidget, 1); }
void MainWindow::ShowFillHoleWidget() { ShowTrimPanel(mFillHoleWidget, 2); }
void MainWindow::ShowRemoveAttachWidget() { ShowTrimPanel(mRemoveAttachWidget, 3); }
void MainWindow::ShowRemoveBracketWidget() { ShowTrimPanel(mRemoveBracketWidget, 4); }

// The drag range is reset on hiding as well as on showing, so no earlier range is carried into the
// next opening.
void MainWindow::ShowCutToothWidget(bool show, bool isUpper) {
  mCutToothWidget->SetIsUpper(isUpper);
  mCutToothWidget->setVisible(show);
  mCutToothWidget->ResetDragRange();
}

// Hiding only touches the panel. Showing also ends seed picking for the given arch and then opens
// the block that sets tooth numbers and types; ShowManualMarkFDIWidget does the reverse.
void MainWindow::ShowAutoMarkFDIWidget(bool show, bool isUpper) {
  mAutoMarkFDIWidget->setVisible(show);
  mAutoMarkFDIWidget->SetIsUpper(isUpper);
  if (!show) return;
  CallBlock(FB_SPLIT_TEETH, "SplitTeethFB::OnFinishPickSeedPoint", isUpper ? kUpperArch : kLowerArch);
  if (AbstractFunctionBlock* block = mFunctionBlockManager->GetFunctionBlock(FB_SET_TEETH_ID_AND_TYPE))
    block->OpenFunctionBlock();
}

// Showing goes back to seed editing and closes the numbering block that ShowAutoMarkFDIWidget
// opens. A block the manager does not have is skipped.
void MainWindow::ShowManualMarkFDIWidget(bool show, bool isUpper) {
  mManualMarkFDIWidget->setVisible(show);
  mManualMarkFDIWidget->SetIsUpper(isUpper);
  if (!show) return;
  CallBlock(FB_SPLIT_TEETH, "SplitTeethFB::EditSeed");
  if (AbstractFunctionBlock* block = mFunctionBlockManager->GetFunctionBlock(FB_SET_TEETH_ID_AND_TYPE))
    block->CloseFunctionBlock();
}

void MainWindow::ShowGenerateToothRootWidget(bool show, bool isUpper) {
  mGenerateToothRootWidget->SetIsUpper(isUpper);
  mGenerateToothRootWidget->setVisible(show);
}

void MainWindow::ShowFinishSplittingToothWidget(bool show) {
  if (show) mFinishSplittingToothWidget->UpdateToothStates();
  mFinishSplittingToothWidget->setVisible(show);
  // Centred, with 130 pixels left below: in a window of 1440 x 852, a panel of 400 x 200 goes to x
  // = 520, y = 522.
  Place(mFinishSplittingToothWidget, (width() - mFinishSplittingToothWidget->width()) / 2,
        height() - mFinishSplittingToothWidget->height() - 130);
}

void MainWindow::NextStep() {
  // The busy flag drops a second click that arrives while a step is still running, for example
  // through an event loop pumped by a progress dialog. It has to be cleared on the way out, or
  // both step slots would stay dead.
  if (mStateViewManager->GetIsBusy()) return;
  mAutoPlayIntro->hide();
  mStateViewManager->SetIsBusy(true);
  AbstractStateView* view = mStateViewManager->GetCurrentStateView();
  // Leaving view 13 switches action 8 on and subscribes this window to the virtual root block.
  // Both happen before OnNextStep, so a notice the block sends during the step already finds its
  // observer.
  if (view && view->GetId() == 13) {
    if (QAction* gum = mActionManager->GetAction(8)) gum->setChecked(true);
    if (AbstractFunctionBlock* block = mFunctionBlockManager->GetFunctionBlock(FB_VIRTUAL_ROOT)) block->AddObserver(this);
  }
  if (view) view->OnNextStep();
  mStateViewManager->SetIsBusy(false);
}

// Shares the busy flag with NextStep, so a step back cannot start inside a step forward, nor the
// other way round.
void MainWindow::PrevStep() {
  if (mStateViewManager->GetIsBusy()) return;
  mAutoPlayIntro->hide();
  mStateViewManager->SetIsBusy(true);
  if (AbstractStateView* view = mStateViewManager->GetCurrentStateView()) view->OnPrevStep();
  mStateViewManager->SetIsBusy(false);
}

// Uses the sizes of the moment, so it has to be called again after the window or the bar changes
// size.
void MainWindow::MoveNavigateWidget() {
  Place(mNavigateWidget, (width() - mNavigateWidget->width()) / 2, height() - mNavigateWidget->height());
}

// The small and the full patient panel replace each other: entering the small one opens the full
// one, leaving the full one brings the small one back. The full panel is raised so that sibling
// panels do not cover it.
void MainWindow::MouseEnterPatientInfoSmallWidget() {
  mPatientInfoSmallWidget->hide();
  mPatientInfoWidget->raise();
  mPatientInfoWidget->show();
}

void MainWindow::MouseLeavePatientInfoWidget() {
  mPatientInfoWidget->hide();
  mPatientInfoSmallWidget->show();
}

void MainWindow::ShowJawJumpWidget(bool show) { mJawJumpWidget->setVisible(show); }

// Keeps action 29 in step with the panel; setChecked emits toggled only if the state really
// changes. Switching off also drops the node selection of the treatment player.
void MainWindow::ShowStepAdjustWidget(bool show) {
  if (QAction* action = mActionManager->GetAction(29)) action->setChecked(show);
  if (!show) mTreatmentPlayWidget->ClearNodeSelection();
}

void MainWindow::ShowViewerToolSmallWidget(bool show) { mViewerToolSmallWidget->setVisible(show); }
void MainWindow::ShowViewerToolBigWidget(bool show) { mViewerToolBigWidget->setVisible(show); }
void MainWindow::ShowNavigateWidget(bool show) { mNavigateWidget->setVisible(show); }
void MainWindow::ShowDesignToolBigWidget(bool show) { mDesignToolBigWidget->setVisible(show); }
void MainWindow::ShowDesignToolSmallWidget(bool show) { mDesignToolSmallWidget->setVisible(show); }

// Finds the id behind an action by comparing pointers, then runs that id's handler with the new
// state. The first match ends the search, and an action without an entry has no effect.
void MainWindow::ToggleAction(QAction* action, bool checked) {
  for (const auto& entry : mActionHandlers) {
    if (mActionManager->GetAction(entry.first) == action) {
      entry.second(checked);
      return;
    }
  }
}

// First link of the breadcrumb's path: the frameless window passes this signal to the title bar,
// which passes it to the centre widget. With no current view nothing is sent and the old position
// stays on display.
void MainWindow::UpdateMainWindowCenterWidgetTitle() {
  if (AbstractStateView* view = mStateViewManager->GetCurrentStateView())
    emit SeTextRowAndColumn(view->GetTitleRow(), view->GetTitleColumn());
}

void MainWindow::ShowAlignTeethTool() {
  mDesignToolSmallWidget->show();
  mViewerToolSmallWidget->show();
  mSchemeToolWidget->show();
  mUndoAndRedoWidget->SetInitializeButtonVisible(true);
  // Placed after the initialize button is switched on, so that a width changed by it is already
  // counted. A 200 pixel panel in a 1440 pixel window goes to x = 1220.
  Place(mUndoAndRedoWidget, width() - mUndoAndRedoWidget->width() - 20, 20);
}

// The arch is applied only when showing; on hiding, isUpper is ignored and the panel keeps its
// last arch.
void MainWindow::ShowAdjustFACCWidget(bool show, bool isUpper) {
  if (show) mAdjustFACCWidget->SetIsUpper(isUpper);
  mAdjustFACCWidget->setVisible(show);
}

void MainWindow::ShowSchemeManagementWidget() {
  mSchemeManagementDialog->UpdateSchemeList();
  // The bottom edge lands 30 pixels beyond the window height: with a height of 852 and a dialog of
  // 400, y is 482.
  Place(mSchemeManagementDialog, width() - mSchemeManagementDialog->width() - 100,
        height() - mSchemeManagementDialog->height() + 30);
  mSchemeManagementDialog->show();
}

void MainWindow::UpdateFromMoveTooth(int toothId) {
  mCurrentToothId = toothId;
  UpdateMovementTable(toothId);
}

void MainWindow::UpdateSchemeLists() { mSchemeManagementDialog->UpdateSchemeList(); }

void MainWindow::ShowTreatmentPlan(bool remoteScheme) {
  // Trigger flips the action, so triggering it while checked would switch the plan off again. In
  // that case the management dialog is left as it is too.
  if (IsChecked(23)) return;
  Trigger(23);
  if (remoteScheme) mSchemeManagementDialog->hide();
}

void MainWindow::ShowTreatmentPlan() { ShowTreatmentPlan(false); }

// Goes through the unchecked state on purpose: an action that is already on and should stay on is
// toggled twice, so its toggled handlers run again for the new data. One that is off and stays off
// emits nothing. Both actions must be registered.
void MainWindow::checkAttachmentAndIPR(bool attachExist, bool iprExist) {
  QAction* attachment = mActionManager->GetAction(30);
  QAction* ipr = mActionManager->GetAction(6);
  if (attachment->isChecked()) attachment->toggle();
  if (ipr->isChecked()) ipr->toggle();
  if (attachExist) attachment->toggle();
  if (iprExist) ipr->toggle();
}

// Switches the player on if it is off, then resets it. The scheme name is set before it is read
// back for the management dialog, so both show the same one.
void MainWindow::ResetTreatmentPlayWidget() {
  if (!IsChecked(23)) Trigger(23);
  mTreatmentPlayWidget->SetSchemeName();
  mTreatmentPlayWidget->ResetWidget();
  mSchemeManagementDialog->SetCurrentSchemeName(mTreatmentPlayWidget->GetSchemeName());
}

void MainWindow::ShowSchemeSelectionDialog(bool) {
  const QPoint cursor = QCursor::pos();
  // Taken from the global cursor position: the dialog is centred on it with its bottom edge at the
  // cursor. A cursor at (800, 600) and a dialog of 200 x 150 give (700, 450).
  Place(mSchemeSelectionDialog, cursor.x() - mSchemeSelectionDialog->width() / 2,
        cursor.y() - mSchemeSelectionDialog->height());
  mSchemeSelectionDialog->show();
}

void MainWindow::ShowMineProgressDialog() {
  mMineProgressDialog->SetDescription(WorkbenchIsEnglish() ? QString("loading data, please wait...")
                                                           : QString::fromUtf8("正在加载牙齿数据，请等待... ..."));
  mMineProgressDialog->show();
  Place(mMineProgressDialog, (width() - mMineProgressDialog->width()) / 2, 120);
  // Lets the dialog paint before the caller goes on to block the GUI thread. Pending input is
  // delivered as well, so other slots may run inside this call.
  QCoreApplication::processEvents();
}

// Selects operation 1, that of the grinding panel, before passing the value on; the size and power
// slots do the same, so each works whatever operation was chosen last.
void MainWindow::onSmoothnessControlChange(PolishingType type) {
  SelectRepairOperation(1);
  CallBlock(FB_REPAIR_MODEL, "RepairModelFB::SetPolishingType", type);
}
void MainWindow::onGrindSizeChange(int size) {
  SelectRepairOperation(1);
  CallBlock(FB_REPAIR_MODEL, "RepairModelFB::SetPolishingSize", size);
}
void MainWindow::onGrindPowerChange(int strength) {
  SelectRepairOperation(1);
  CallBlock(FB_REPAIR_MODEL, "RepairModelFB::SetPolishingStrength", strength);
}
void MainWindow::onAutoFillHoleBtnClick() {
  SelectRepairOperation(2);
  CallBlock(FB_REPAIR_MODEL, "RepairModelFB::AutoFillHole");
}

// A newly loaded scheme starts with the overlay available but switched off.
void MainWindow::onSchemeLoad() {
  mSchemeManagementDialog->SetSchemeOpened(true);
  mOverlayWidget->SetCheckable(true);
  mOverlayWidget->Uncheck();
}

void MainWindow::onOperateVideoPlay(QString playFileName) {
  // Sits 5 pixels from the right edge, with its bottom 35 pixels beyond the window height. It is
  // shown before the file name is handed over.
  Place(mAutoPlayIntro, width() - mAutoPlayIntro->width() - 5, height() - mAutoPlayIntro->height() + 35);
  mAutoPlayIntro->show();
  mAutoPlayIntro->onOperateVideoPlay(playFileName);
}

void MainWindow::onOperateVideoWidgetHide() { mAutoPlayIntro->hide(); }

// ---------------------------------------------------------------- data sync

void MainWindow::ShowDataSyncProgress() {
  // The count restarts at zero because onProgressBarRefresh only adds one to the current value.
  mDataSyncProgressDialog->SetValue(0);
  mDataSyncProgressDialog->SetText(WorkbenchIsEnglish() ? QString("synchronizing data, please wait...")
                                                        : QString::fromUtf8("正在同步牙齿数据，请等待... ..."));
  mDataSyncProgressDialog->show();
  Place(mDataSyncProgressDialog, (width() - mDataSyncProgressDialog->width()) / 2, 120);
  QCoreApplication::processEvents();
}

// Starts a sync run: the maximum is set first, then the dialog is zeroed and shown.
void MainWindow::onProgressBarMaxValueSet(int value) {
  mDataSyncProgressDialog->SetMaximum(value);
  ShowDataSyncProgress();
}

// One call per finished unit: after a maximum of 10, the tenth call brings the bar to its end.
void MainWindow::onProgressBarRefresh() { mDataSyncProgressDialog->UpdateProgress(mDataSyncProgressDialog->GetValue() + 1); }

// Both upload slots go through StartUpload with a different first argument; only this one passes
// on a file list.
void MainWindow::onSubmitTpStart(QStringList fileList) { StartUpload(1, fileList); }

void MainWindow::onSproutHatUpload() { StartUpload(4, QStringList()); }
