// The main window's action handlers, the AI alignment panel slots and the
// floating windows hidden around a recording.
#include "MainWindow.h"

#include <QAction>

#include <vtkCamera.h>
#include <vtkRenderer.h>

#include "ActionManager.h"
#include "LibraryBlockCalls.h"
#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ViewpointControlFB.h"
// panels
#include "cases/SchemeListFramelessWidget.h"
#include "cases/SchemeManagementDialog.h"
#include "cases/SchemeSelectionDialog.h"
#include "cases/SchemeToolWidget.h"
#include "design/AdjustCoordinateSystemFramelessWidget.h"
#include "design/AdjustFACCWidget.h"
#include "design/AiDentalArchAdjustWidget.h"
#include "design/AiDentalArchSettingWidget.h"
#include "design/AttachmentWidget.h"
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
#include "design/StepDisplayFramelessWidget.h"
#include "design/TeethCuteHatWidget.h"
#include "design/ToothMoveFramelessWindow.h"
#include "design/ToothWidthFramelessWidget.h"
#include "design/TreatmentPlayWidget.h"
#include "design/TreatmentStepWidget.h"
#include "design/ViewerToolBigWidget.h"
#include "design/ViewerToolSmallWidget.h"
#include "wizard/MoveToothWidget.h"
#include "wizard/UndoAndRedoWidget.h"
#include "wizard/ViewpointControlWidget.h"

// Acts like a click: a checkable action flips whatever its state, so callers that want a given
// state test IsChecked or a flag first. QAction emits triggered here, which setChecked does not.
// An id without an action does nothing.
void MainWindow::Trigger(int id) {
  if (QAction* action = mActionManager->GetAction(id)) action->activate(QAction::Trigger);
}

bool MainWindow::IsChecked(int id) {
  QAction* action = mActionManager->GetAction(id);
  return action && action->isChecked();
}

// Sets a definite state; QAction emits toggled when that changes the state and is silent
// otherwise.
void MainWindow::SetChecked(int id, bool checked) {
  if (QAction* action = mActionManager->GetAction(id)) action->setChecked(checked);
}

namespace {
void Open(FunctionBlockManager* manager, FunctionBlockType type) { manager->OpenFunctionBlcok(type); }
void Close(FunctionBlockManager* manager, FunctionBlockType type) { manager->CloseFunctionBlock(type); }
}  // namespace

void MainWindow::OnOcclusalInterference(bool on) {
  on ? Open(mFunctionBlockManager, FB_OCCLUSAL_INTERFERENCE) : Close(mFunctionBlockManager, FB_OCCLUSAL_INTERFERENCE);
}

void MainWindow::OnSection(bool on) {
  if (on) {
    Open(mFunctionBlockManager, FB_TEETH_PROFILE);
    // The sliders are refreshed once the block is open and before the window shows, so it does not
    // appear with values from the previous opening.
    mSectionWidget->UpdateSliderMaximum();
    mSectionWidget->UpdateSliderValue();
    mSectionWidget->UpdateWindowWidth();
    // MoveToothFB::GetSelectedTooth: the block offers no selection yet.
    mSectionWidget->show();
    return;
  }
  Close(mFunctionBlockManager, FB_TEETH_PROFILE);
  HideAiAlignPanels();
  mSectionWidget->hide();
}

void MainWindow::OnCollision(bool on) {
  if (!on) {
    Close(mFunctionBlockManager, FB_TEETH_COLLISION);
    return;
  }
  // FB_ALIGN_COLLISION is opened by the IPR and gap panel of the AI alignment, and plain collision
  // display is refused while it is open. Action 2 is unchecked before the message, so it no longer
  // shows as on while the box is up.
  if (mFunctionBlockManager->IsOpenFunctionBlcok(FB_ALIGN_COLLISION)) {
    mActionManager->SetActionChecked(2, false);
    ShowWorkbenchMessage(WorkbenchText("warning", "警告"),
                         WorkbenchText("when AI align/IPR cannot open collision", "操作Ai 排牙间隙/去釉时不能打开碰撞"), false);
    return;
  }
  Open(mFunctionBlockManager, FB_TEETH_COLLISION);
}

void MainWindow::OnSingleTooth(bool on) {
  if (on) {
    if (!mFunctionBlockManager->GetFunctionBlock(FB_MOVE_TOOTH)) return;
    CallBlock(FB_MOVE_TOOTH, "MoveToothFB::ShowSingleTooth", true);
    // Its answer: false while no tooth is selected, and the minimal block
    // has no selection yet.
    const bool shown = false;
    if (!shown) {
      mGingivaWasShown = IsChecked(8);
      SetChecked(3, false);
    } else if (IsChecked(8)) {
      Trigger(8);
      mGingivaWasShown = true;
    } else {
      mGingivaWasShown = false;
    }
    return;
  }
  // Brings the gum back only if it was recorded as shown and is off now; Trigger on a checked
  // action 8 would switch it off. The flag is not cleared here, so it holds until single-tooth
  // display is next switched on.
  if (mGingivaWasShown && !IsChecked(8)) Trigger(8);
  CallBlock(FB_MOVE_TOOTH, "MoveToothFB::ShowSingleTooth", false);
}

void MainWindow::OnGrid(bool on) { on ? Open(mFunctionBlockManager, FB_GRID) : Close(mFunctionBlockManager, FB_GRID); }

void MainWindow::OnComparison(bool on) {
  if (on) {
    Open(mFunctionBlockManager, FB_STATE_COMPARE);
    mOverlayWidget->show();
    mOverlayWidget->Uncheck();
  } else {
    Close(mFunctionBlockManager, FB_STATE_COMPARE);
    mOverlayWidget->hide();
  }
  // Runs on both paths: while action 23 is off the overlay may not be checkable, whether the
  // comparison opens or closes.
  if (!IsChecked(23)) mOverlayWidget->SetCheckable(false);
}

void MainWindow::OnIprVisible(bool on) {
  CallBlock(FB_SET_IPR, "SetIprFB::SetIprVisibleButtonFlag", on);
  // Hiding the IPR display also ends the IPR tool, action 13. With both on, this sets mIprVisible
  // to false and triggers 13; OnIprTool(false) then closes its block without triggering 6, so the
  // two handlers do not call each other in a loop.
  mIprVisible = on;
  if (!on && IsChecked(13)) Trigger(13);
}

void MainWindow::OnAttachmentTool(bool on) {
  if (!on) {
    mAttachmentWidget->hide();
    Close(mFunctionBlockManager, FB_ATTACHMENT);
    return;
  }
  mAttachmentWidget->show();
  emit mTreatmentPlayWidget->clearBtnTreatmentAddNode();
  Open(mFunctionBlockManager, FB_ATTACHMENT);
  // The tool needs the attachments visible, so action 30 is triggered when the flag says they are
  // hidden. The flag belongs to OnAttachmentVisible, which in turn triggers action 7 to end this
  // tool when the attachments are hidden.
  if (!mAttachmentVisible) Trigger(30);
}

void MainWindow::OnGingiva(bool on) {
  if (!on) {
    Close(mFunctionBlockManager, FB_GINGIVA);
    return;
  }
  // The gum stays closed during single-tooth display: with action 3 on, the request is refused by
  // unchecking action 8.
  if (IsChecked(3)) {
    SetChecked(8, false);
    return;
  }
  Open(mFunctionBlockManager, FB_GINGIVA);
}

void MainWindow::OnProjection(bool on) {
  vtkRenderer* renderer = mRenderWindowManager->GetRenderer();
  if (!renderer) return;
  // On means perspective, so the flag is inverted: on gives 0, off gives 1 for parallel
  // projection. VTK sizes a parallel view by the camera's parallel scale and a perspective one by
  // distance and view angle, so ResetCamera refits the scene after the switch. The user's zoom and
  // pan are lost; the viewing direction stays.
  renderer->GetActiveCamera()->SetParallelProjection(on ? 0 : 1);
  renderer->ResetCamera();
  renderer->ResetCameraClippingRange();
  mRenderWindowManager->Render();
}

// Hides the listed panels without asking which is open, so callers can run it from whatever step
// the alignment has reached. The pointers are dereferenced unchecked and must be set first.
void MainWindow::HideAiAlignPanels() {
  for (QWidget* panel : std::initializer_list<QWidget*>{mNewAiAlignWidget, mAiDentalArchSettingWidget,
                                                         mAiDentalArchAdjustWidget, mCoveringPositionWidget,
                                                         mIPRSettingWidget, mIPROrGapValueSetting})
    panel->hide();
}

void MainWindow::OnAiAlign(bool on) {
  if (on) {
    // AI alignment and saving a target exclude each other: this side tests action 21 and unchecks
    // 11, OnSaveTarget tests 11 and unchecks 21.
    if (IsChecked(21)) {
      mActionManager->SetActionChecked(11, false);
      ShowWorkbenchMessage(WorkbenchText("note", "提示"),
                           WorkbenchText("cannot open AI align,when open the target position save function",
                                "在打开目标位保存功能的时候不能打开AI排牙"),
                           false);
      return;
    }
    // This call stands ahead of opening the arch block, and ProcessArchTransForAfterAlign follows
    // its closing, so both fall outside the time the block is open.
    CallBlock(FB_DENTAL_ARCH, "DentalArchFB::ProcessArchTransForBeforeAlign");
    Open(mFunctionBlockManager, FB_DENTAL_ARCH);
    CallBlock(FB_MOVE_TOOTH, "MoveToothFB::SetIsShowToothLockButton", true);
    CallBlock(FB_DENTAL_ARCH, "DentalArchFB::AlignTeethUsePersonalDentalArch", false, true);
    Close(mFunctionBlockManager, FB_TEETH_PROFILE);
    mNewAiAlignWidget->show();
    mNewAiAlignWidget->ResetArchTypeSelection();
    return;
  }
  // The locks are reset in the panel and in the model; resetting just one would leave the two
  // disagreeing.
  mNewAiAlignWidget->ResetDentalArchLockers();
  mMolvraData->ResetTeethLockState();
  CallBlock(FB_MOVE_TOOTH, "MoveToothFB::SetIsShowToothLockButton", false);
  // Which blocks are open depends on the panel the user was in: the arch parameter and IPR policy
  // panels close the arch and move-tooth blocks in favour of their own. Hence the tests, and
  // move-tooth is reopened if a panel had closed it, so that alignment ends with it open.
  if (mFunctionBlockManager->IsOpenFunctionBlcok(FB_DENTAL_ARCH)) Close(mFunctionBlockManager, FB_DENTAL_ARCH);
  CallBlock(FB_DENTAL_ARCH, "DentalArchFB::ProcessArchTransForAfterAlign");
  if (mFunctionBlockManager->IsOpenFunctionBlcok(FB_ALIGN_COLLISION)) Close(mFunctionBlockManager, FB_ALIGN_COLLISION);
  if (mFunctionBlockManager->IsOpenFunctionBlcok(FB_ALIGN_PARAMETER)) Close(mFunctionBlockManager, FB_ALIGN_PARAMETER);
  if (!mFunctionBlockManager->IsOpenFunctionBlcok(FB_MOVE_TOOTH)) Open(mFunctionBlockManager, FB_MOVE_TOOTH);
  mRenderWindowManager->Render();
  HideAiAlignPanels();
}

void MainWindow::OnExtraction(bool on) {
  if (!on) {
    mExtractFramelessWidget->hide();
    return;
  }
  if (mFunctionBlockManager->GetFunctionBlock(FB_MOVE_TOOTH)) {
    TeethInfoForPullout states;
    CallBlock(FB_MOVE_TOOTH, "MoveToothFB::SendToothStatusForPullout", kBothArch);
    mExtractFramelessWidget->UpdateToothStates(states);
  }
  mExtractFramelessWidget->show();
}

void MainWindow::OnIprTool(bool on) {
  if (!on) {
    Close(mFunctionBlockManager, FB_SET_IPR);
    return;
  }
  Open(mFunctionBlockManager, FB_SET_IPR);
  // Observing brings the block's message boxes to Update; the window's destructor removes the
  // observer again.
  if (AbstractFunctionBlock* block = mFunctionBlockManager->GetFunctionBlock(FB_SET_IPR)) block->AddObserver(this);
  // Switches the IPR display on through action 6 when it is off, the reverse of OnIprVisible
  // ending this tool.
  if (!mIprVisible) Trigger(6);
}

void MainWindow::OnBiteJump(bool on) {
  if (on) {
    Open(mFunctionBlockManager, FB_MOVE_ARCH);
    mJawJumpWidget->show();
  } else {
    Close(mFunctionBlockManager, FB_MOVE_ARCH);
    mJawJumpWidget->hide();
  }
}

void MainWindow::OnMeasurement(bool on) {
  if (on) {
    // Measuring and moving teeth take turns: one block closes before the other opens. Switching
    // measurement off leaves the move-tooth block open even if it was closed beforehand, as the
    // earlier state is not kept.
    if (mFunctionBlockManager->IsOpenFunctionBlcok(FB_MOVE_TOOTH)) Close(mFunctionBlockManager, FB_MOVE_TOOTH);
    Open(mFunctionBlockManager, FB_MEASURE_DISTANCE);
    return;
  }
  Close(mFunctionBlockManager, FB_MEASURE_DISTANCE);
  if (!mFunctionBlockManager->IsOpenFunctionBlcok(FB_MOVE_TOOTH)) Open(mFunctionBlockManager, FB_MOVE_TOOTH);
}

void MainWindow::OnFacc(bool on) {
  if (on) {
    // The same exchange with the move-tooth block as in OnMeasurement. The panel starts on both
    // arches each time, whatever was set before.
    Close(mFunctionBlockManager, FB_MOVE_TOOTH);
    Open(mFunctionBlockManager, FB_TOOTH_FEATURES);
    mAdjustFACCWidget->SetArchType(kBothArch);
    mAdjustFACCWidget->show();
    return;
  }
  Close(mFunctionBlockManager, FB_TOOTH_FEATURES);
  mAdjustFACCWidget->hide();
  Open(mFunctionBlockManager, FB_MOVE_TOOTH);
}

void MainWindow::OnToothCoordinate(bool on) {
  if (on) {
    Open(mFunctionBlockManager, FB_ADJUST_TOOTH_COORDINATE);
    mAdjustCoordinateSystemFramelessWidget->show();
  } else {
    Close(mFunctionBlockManager, FB_ADJUST_TOOTH_COORDINATE);
    mAdjustCoordinateSystemFramelessWidget->hide();
  }
}

void MainWindow::OnMovementTableAction(bool on) {
  if (!on) {
    mMovementAmountFramelessWidget->hide();
    return;
  }
  mMovementAmountFramelessWidget->show();
  // An arch chosen in mMovementArchType wins; otherwise the table follows the arches that exist.
  // Both arches or the upper alone give the upper table; the lower alone, no arch, or no viewpoint
  // block gives the lower one.
  bool upper;
  if (mMovementArchType == kUpperArch) {
    upper = true;
  } else if (mMovementArchType == kLowerArch) {
    upper = false;
  } else {
    const int exist = mViewpointControlFB ? mViewpointControlFB->GetExistArch() : kNoArch;
    upper = exist == kUpperArch || exist == kBothArch;
  }
  mMovementAmountFramelessWidget->SelectUpperArch(upper);
  mMovementAmountFramelessWidget->ShowUpperMovementTable(upper, -1);
}

namespace {
// FDI numbers put the lower jaw in quadrants 3 and 4, teeth 1 to 8 in each: 36 and 41 are lower,
// while 16, 39, 40 and -1 are not.
bool IsLowerTooth(int fdi) { return (fdi >= 31 && fdi <= 38) || (fdi >= 41 && fdi <= 48); }
}  // namespace

void MainWindow::UpdateMovementTable(int toothId) {
  if (!mMovementAmountFramelessWidget->isVisible()) return;
  // mCurrentToothId decides first, and toothId counts only when it is -1. Current 36 shows the
  // lower table at 36, current 16 the upper at 16; with current -1, toothId 45 gives the lower
  // table and 11 the upper, both with -1.
  if (IsLowerTooth(mCurrentToothId))
    mMovementAmountFramelessWidget->ShowUpperMovementTable(false, mCurrentToothId);
  else if (mCurrentToothId == -1)
    mMovementAmountFramelessWidget->ShowUpperMovementTable(!IsLowerTooth(toothId), -1);
  else
    mMovementAmountFramelessWidget->ShowUpperMovementTable(true, mCurrentToothId);
}

void MainWindow::OnBolton(bool on) {
  if (on) {
    mBoltonFramelessWidget->UpdateBoltonInfo();
    mBoltonFramelessWidget->show();
  } else {
    mBoltonFramelessWidget->hide();
  }
}

void MainWindow::OnToothWidth(bool on) {
  mToothWidthFramelessWidget->UpdateToothWidth();
  mToothWidthFramelessWidget->setVisible(on);
}

void MainWindow::OnSaveTarget(bool on) {
  if (!on) {
    Close(mFunctionBlockManager, FB_SAVE_FINAL_STATE);
    mSaveTargetFramelessWidget->hide();
    return;
  }
  if (IsChecked(11)) {
    mActionManager->SetActionChecked(21, false);
    ShowWorkbenchMessage(WorkbenchText("warning", "提示"),
                         WorkbenchText("Can't save target when AI align is activated.", "在打开AI排牙的时候不能打开目标位保存功能"),
                         false);
    return;
  }
  Open(mFunctionBlockManager, FB_SAVE_FINAL_STATE);
  mSaveTargetFramelessWidget->UpdateTargetList();
  mSaveTargetFramelessWidget->show();
}

void MainWindow::OnSynchronize(bool on) {
  // Off does nothing. On takes the same upload path as a finished segmentation, without asking
  // here for the case status that Update checks first.
  if (on) UploadCaseFiles();
}

void MainWindow::OnStaging(bool on) {
  if (!on) mTreatmentPlayWidget->StopPlayback();
  mTreatmentPlayWidget->setVisible(on);
  mTreatmentPlayWidget->SetSchemeName();
  mTreatmentPlayWidget->ResetWidget();
  // The dialog takes its name from the player, so SetSchemeName must have run before this line.
  mSchemeManagementDialog->SetCurrentSchemeName(mTreatmentPlayWidget->GetSchemeName());
  mSchemeManagementDialog->UpdateSchemeList();
  mSchemeManagementDialog->setVisible(on);
  // Puts the dialog's right edge 100 inside the window's and its bottom edge 30 below it. For a
  // 1920 x 1080 window and a 300 x 400 dialog, x = 1920 - 300 - 100 = 1520 and y = 1080 - 400 + 30
  // = 710, so the bottom lies at 1110.
  Place(mSchemeManagementDialog, width() - mSchemeManagementDialog->width() - 100,
        height() - mSchemeManagementDialog->height() + 30);
  if (on) {
    Open(mFunctionBlockManager, FB_TREATMENT_PLAN);
    return;
  }
  SetChecked(29, false);
  mTreatmentPlayWidget->ClearNodeSelection();
  Close(mFunctionBlockManager, FB_TREATMENT_PLAN);
  // SetChecked rather than Trigger, because the IPR display (6) and the attachments (30) may
  // already be off and triggering would switch them on.
  SetChecked(6, false);
  SetChecked(30, false);
  mOverlayWidget->Uncheck();
  mOverlayWidget->SetCheckable(false);
}

void MainWindow::OnToothMovePanel(bool on) { mMoveToothWidget->setVisible(on); }
void MainWindow::OnStepDesignPanel(bool on) { mTreatmentStepWidget->setVisible(on); }

void MainWindow::OnAttachmentVisible(bool on) {
  if (on) {
    mAttachmentWidget->OnAttachmentVisibleChanged(2);
    mAttachmentVisible = true;
    return;
  }
  mAttachmentWidget->OnAttachmentVisibleChanged(0);
  // Hiding the attachments ends the attachment tool as well, recognised by its visible panel.
  // OnAttachmentTool(false) does not touch action 30, so control does not come back here.
  if (mAttachmentWidget->isVisible()) Trigger(7);
  mAttachmentVisible = false;
}

void MainWindow::OnToothMoveWindow(bool on) {
  ToothMoveFramelessWindow* window = ToothMoveFramelessWindow::GetInstance();
  // Centred vertically with its right edge 500 inside the window's: a 1920 x 1080 window and a 400
  // x 300 panel give x = 1020, y = 390. Worked out at each toggle, so it follows a resized main
  // window.
  Place(window, width() - window->width() - 500, (height() - window->height()) / 2);
  window->setVisible(on);
}

void MainWindow::OnEruptionCap(bool on) {
  if (on) {
    if (AbstractFunctionBlock* block = mFunctionBlockManager->GetFunctionBlock(FB_ADD_SPROUT_HAT)) block->OpenFunctionBlock();
    mTeethCuteHatWidget->UpdateCuteHatButtons();
    mTeethCuteHatWidget->show();
    return;
  }
  Close(mFunctionBlockManager, FB_ADD_SPROUT_HAT);
  CallBlock(FB_TREATMENT_PLAN, "TreatmentPlanFB::SaveTreatment", kUpperArch, QString(), false, false);
  CallBlock(FB_TREATMENT_PLAN, "TreatmentPlanFB::SaveTreatment", kLowerArch, QString(), false, false);
  mTeethCuteHatWidget->hide();
}

// ---------------------------------------------------------------- AI alignment panels

void MainWindow::onAiAlignTriggerWidgetOpen(AI_ALIGN_SUB_WIDGET subWidget) {
  // The panels form two levels. Arch parameters and the IPR and gap policy return to
  // mNewAiAlignWidget and replace the arch and move-tooth blocks with one of their own; contact
  // values, midline and overbite return to the arch parameter panel and work with its parameter
  // block. This pointer is null when the manager holds no such block, so it is tested before each
  // use.
  AbstractFunctionBlock* parameters = mFunctionBlockManager->GetFunctionBlock(FB_ALIGN_PARAMETER);
  switch (subWidget) {
    case AI_ALIGN_ARCH_PARAMETERS:
      mAiDentalArchSettingWidget->show();
      mAiDentalArchSettingWidget->UpdateParameterInfo();
      if (parameters) parameters->OpenFunctionBlock();
      Close(mFunctionBlockManager, FB_DENTAL_ARCH);
      CallBlock(FB_MOVE_TOOTH, "MoveToothFB::SetIsShowToothLockButton", false);
      Close(mFunctionBlockManager, FB_MOVE_TOOTH);
      break;
    case AI_ALIGN_IPR_AND_GAP_POLICY:
      mIPRSettingWidget->show();
      mIPRSettingWidget->ApplyMovementOption();
      Close(mFunctionBlockManager, FB_DENTAL_ARCH);
      CallBlock(FB_MOVE_TOOTH, "MoveToothFB::SetIsShowToothLockButton", false);
      Close(mFunctionBlockManager, FB_MOVE_TOOTH);
      // This is the block OnCollision tests, so plain collision display is refused until it
      // closes.
      Open(mFunctionBlockManager, FB_ALIGN_COLLISION);
      break;
    case AI_ALIGN_CONTACT_VALUES: {
      mIPROrGapValueSetting->show();
      std::map<int, double> values;
      CallBlock(FB_ALIGN_PARAMETER, "AlignParameterFB::GetTeethNeighborCollisionValue");
      mIPROrGapValueSetting->SetIPROrGapValues(values);
      mIPROrGapValueSetting->SetArchEnabled(parameters ? parameters->GetExistArch() : kNoArch);
      break;
    }
    case AI_ALIGN_MIDLINE_ADJUSTMENT:
      mAiDentalArchAdjustWidget->show();
      CallBlock(FB_ALIGN_PARAMETER, "AlignParameterFB::SetMidLineAdjustType", mAiDentalArchAdjustWidget->GetMidLineAdjustType());
      CallBlock(FB_ALIGN_PARAMETER, "AlignParameterFB::OpenAdjustMidPlane");
      break;
    case AI_ALIGN_OVERBITE_OVERJET: {
      const double overbite = 0.0, overjet = 0.0;  // AlignParameterFB::GetOverjetOverbite
      CallBlock(FB_ALIGN_PARAMETER, "AlignParameterFB::GetOverjetOverbite");
      mCoveringPositionWidget->SetOverbiteOverjet(overbite, overjet);
      mCoveringPositionWidget->show();
      CallBlock(FB_ALIGN_PARAMETER, "AlignParameterFB::SetLockOverjetOverBiteTeeth", false);
      // The arch parameter panel closed the move-tooth block, so it opens again for this panel;
      // hiding or completing the panel closes it once more.
      if (!mFunctionBlockManager->IsOpenFunctionBlcok(FB_MOVE_TOOTH)) {
        Open(mFunctionBlockManager, FB_MOVE_TOOTH);
        CallBlock(FB_MOVE_TOOTH, "MoveToothFB::SetIsShowToothLockButton", true);
      }
      break;
    }
  }
}

void MainWindow::onAiAlignSubWidgetHide(AI_ALIGN_SUB_WIDGET subWidget) {
  switch (subWidget) {
    case AI_ALIGN_ARCH_PARAMETERS:
    case AI_ALIGN_IPR_AND_GAP_POLICY:
      mNewAiAlignWidget->show();
      // Closes the block this panel had opened, the parameter block for the arch parameters and
      // the collision block for the IPR policy, before the two it displaced come back.
      Close(mFunctionBlockManager, subWidget == AI_ALIGN_ARCH_PARAMETERS ? FB_ALIGN_PARAMETER : FB_ALIGN_COLLISION);
      Open(mFunctionBlockManager, FB_MOVE_TOOTH);
      Open(mFunctionBlockManager, FB_DENTAL_ARCH);
      CallBlock(FB_MOVE_TOOTH, "MoveToothFB::SetIsShowToothLockButton", true);
      break;
    case AI_ALIGN_CONTACT_VALUES:
    case AI_ALIGN_MIDLINE_ADJUSTMENT:
    case AI_ALIGN_OVERBITE_OVERJET:
      mAiDentalArchSettingWidget->show();
      if (subWidget == AI_ALIGN_MIDLINE_ADJUSTMENT) CallBlock(FB_ALIGN_PARAMETER, "AlignParameterFB::CloseAdjustMidPlane");
      if (subWidget == AI_ALIGN_OVERBITE_OVERJET && mFunctionBlockManager->IsOpenFunctionBlcok(FB_MOVE_TOOTH))
        Close(mFunctionBlockManager, FB_MOVE_TOOTH);
      break;
  }
}

void MainWindow::onAiAlignSubWidgetComplete(AI_ALIGN_SUB_WIDGET subWidget) {
  switch (subWidget) {
    case AI_ALIGN_IPR_AND_GAP_POLICY:
      // Completion hides the panel itself, which onAiAlignSubWidgetHide does not do. The tests
      // below keep a block that is already open from being opened twice.
      mIPRSettingWidget->hide();
      mNewAiAlignWidget->show();
      Close(mFunctionBlockManager, FB_ALIGN_COLLISION);
      if (!mFunctionBlockManager->IsOpenFunctionBlcok(FB_DENTAL_ARCH)) {
        Open(mFunctionBlockManager, FB_DENTAL_ARCH);
        CallBlock(FB_MOVE_TOOTH, "MoveToothFB::SetIsShowToothLockButton", true);
      }
      if (!mFunctionBlockManager->IsOpenFunctionBlcok(FB_MOVE_TOOTH)) Open(mFunctionBlockManager, FB_MOVE_TOOTH);
      break;
    case AI_ALIGN_CONTACT_VALUES: {
      std::map<int, double> values;
      // The edited values are read from the panel on completion; hiding it instead returns to the
      // arch parameters without reading them.
      mIPROrGapValueSetting->GetIPROrGapValues(values);
      CallBlock(FB_ALIGN_PARAMETER, "AlignParameterFB::SetTeethNeighborCollisionValue", values);
      mIPROrGapValueSetting->hide();
      mAiDentalArchSettingWidget->show();
      break;
    }
    case AI_ALIGN_MIDLINE_ADJUSTMENT:
      mAiDentalArchAdjustWidget->hide();
      mAiDentalArchSettingWidget->show();
      CallBlock(FB_ALIGN_PARAMETER, "AlignParameterFB::CloseAdjustMidPlane");
      break;
    case AI_ALIGN_OVERBITE_OVERJET:
      mCoveringPositionWidget->hide();
      mAiDentalArchSettingWidget->show();
      // Sends true, the counterpart of the false sent when the panel opened.
      CallBlock(FB_ALIGN_PARAMETER, "AlignParameterFB::SetLockOverjetOverBiteTeeth", true);
      if (mFunctionBlockManager->IsOpenFunctionBlcok(FB_MOVE_TOOTH)) Close(mFunctionBlockManager, FB_MOVE_TOOTH);
      if (AbstractFunctionBlock* block = mFunctionBlockManager->GetFunctionBlock(FB_ALIGN_PARAMETER)) block->Render();
      break;
    // Nothing to finish: the arch parameter panel goes back through onAiAlignSubWidgetHide.
    case AI_ALIGN_ARCH_PARAMETERS:
      break;
  }
}

// ---------------------------------------------------------------- floating windows

void MainWindow::onSubWidgetHide() {
  mHiddenSubWindows.clear();
  QWidget* sequence[] = {StepDisplayFramelessWidget::GetInstance(),
                         mBoltonFramelessWidget,
                         mMovementAmountFramelessWidget,
                         mToothWidthFramelessWidget,
                         mSchemeManagementDialog,
                         mSchemeSelectionDialog,
                         mMoveToothWidget,
                         mTeethCuteHatWidget,
                         mJawJumpWidget,
                         mDesignToolSmallWidget,
                         mTreatmentStepWidget,
                         mViewerToolSmallWidget,
                         mViewerToolBigWidget,
                         mSaveTargetFramelessWidget,
                         mDesignToolBigWidget,
                         mAttachmentWidget,
                         mSchemeToolWidget,
                         mSchemeListFramelessWidget,
                         mUndoAndRedoWidget,
                         mViewpointControlWidget};
  // Null entries and windows already hidden are passed over, so onSubWidgetVisible brings back
  // just what this call hid, in the same order.
  for (QWidget* window : sequence) {
    if (window && window->isVisible()) {
      mHiddenSubWindows.append(window);
      window->hide();
    }
  }
}

void MainWindow::onSubWidgetVisible() {
  for (const QPointer<QWidget>& window : mHiddenSubWindows)
    if (window) window->show();
  mHiddenSubWindows.clear();
}
