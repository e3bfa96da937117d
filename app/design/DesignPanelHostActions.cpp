// The design actions' handlers and the AI alignment panels' slots.
#include "design/DesignPanelHost.h"

#include <QAction>

#include <vtkCamera.h>
#include <vtkRenderer.h>

#include "ActionManager.h"
#include "BlockCall.h"
#include "PanelHostContext.h"
#include "WorkbenchMessageBox.h"
#include "ai/AlignParameterFB.h"
#include "arch/DentalArchFB.h"
#include "attachment/SetIprFB.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/RenderWindowManager.h"
#include "core/ViewpointControlFB.h"
#include "design/AdjustCoordinateSystemFramelessWidget.h"
#include "design/AdjustFACCWidget.h"
#include "design/AiDentalArchAdjustWidget.h"
#include "design/AiDentalArchSettingWidget.h"
#include "design/AttachmentWidget.h"
#include "design/BoltonFramelessWidget.h"
#include "design/CoveringPositionWidget.h"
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
#include "design/ToothMoveFramelessWindow.h"
#include "design/ToothWidthFramelessWidget.h"
#include "design/TreatmentPlayWidget.h"
#include "design/TreatmentStepWidget.h"
#include "movement/MoveToothFB.h"
#include "plan/TreatmentPlanFB.h"
#include "wizard/MoveToothWidget.h"

void DesignPanelHost::AddActionHandlers(ActionHandlers& handlers) {
  using Handler = void (DesignPanelHost::*)(bool);
  // The ids have gaps: 10, 22 and 24 to 27 have no handler here. The same numbers appear as
  // literals in other methods, for example 8 for gingiva, 3 for single tooth, 11 for AI alignment
  // and 21 for saving a target, so renumbering an action means changing those uses too.
  const std::pair<int, Handler> table[] = {
      {0, &DesignPanelHost::OnOcclusalInterference},
      {1, &DesignPanelHost::OnSection},
      {2, &DesignPanelHost::OnCollision},
      {3, &DesignPanelHost::OnSingleTooth},
      {4, &DesignPanelHost::OnGrid},
      {5, &DesignPanelHost::OnComparison},
      {6, &DesignPanelHost::OnIprVisible},
      {7, &DesignPanelHost::OnAttachmentTool},
      {8, &DesignPanelHost::OnGingiva},
      {9, &DesignPanelHost::OnProjection},
      {11, &DesignPanelHost::OnAiAlign},
      {12, &DesignPanelHost::OnExtraction},
      {13, &DesignPanelHost::OnIprTool},
      {14, &DesignPanelHost::OnBiteJump},
      {15, &DesignPanelHost::OnMeasurement},
      {16, &DesignPanelHost::OnFacc},
      {17, &DesignPanelHost::OnToothCoordinate},
      {18, &DesignPanelHost::OnMovementTableAction},
      {19, &DesignPanelHost::OnBolton},
      {20, &DesignPanelHost::OnToothWidth},
      {21, &DesignPanelHost::OnSaveTarget},
      {23, &DesignPanelHost::OnStaging},
      {28, &DesignPanelHost::OnToothMovePanel},
      {29, &DesignPanelHost::OnStepDesignPanel},
      {30, &DesignPanelHost::OnAttachmentVisible},
      {31, &DesignPanelHost::OnToothMoveWindow},
      {32, &DesignPanelHost::OnEruptionCap},
  };
  for (const auto& entry : table) {
    const Handler handler = entry.second;
    // The handler is captured by value because the table is a local array that is gone once this
    // method returns, while the stored functions are called later.
    handlers[entry.first] = [this, handler](bool on) { (this->*handler)(on); };
  }
}

void DesignPanelHost::OpenBlock(FunctionBlockType type) { m_context.blocks->OpenFunctionBlcok(type); }
void DesignPanelHost::CloseBlock(FunctionBlockType type) { m_context.blocks->CloseFunctionBlock(type); }
bool DesignPanelHost::IsOpen(FunctionBlockType type) const { return m_context.blocks->IsOpenFunctionBlcok(type); }

// The cast turns both a missing block and a block of another type into null, so callers need a
// single test.
MoveToothFB* DesignPanelHost::MoveBlock() const {
  return dynamic_cast<MoveToothFB*>(m_context.blocks->GetFunctionBlock(FB_MOVE_TOOTH));
}

void DesignPanelHost::ShowToothLocks(bool on) {
  if (MoveToothFB* move = MoveBlock()) move->SetIsShowToothLockButton(on);
}

// The template is defined in this source file, so it can be used only here; a call from another
// file would compile but fail to link.
template <typename Call>
void DesignPanelHost::AlignParameters(Call&& call) {
  WithBlock<AlignParameterFB>(m_context.blocks, FB_ALIGN_PARAMETER, std::forward<Call>(call));
}

void DesignPanelHost::OnOcclusalInterference(bool on) {
  on ? OpenBlock(FB_OCCLUSAL_INTERFERENCE) : CloseBlock(FB_OCCLUSAL_INTERFERENCE);
}

// The panel is refreshed before it is shown. The right width is updated only when the move block
// exists and has a selected tooth; otherwise the earlier value stays.
void DesignPanelHost::OnSection(bool on) {
  if (on) {
    OpenBlock(FB_TEETH_PROFILE);
    m_section->UpdateSliderMaximum();
    m_section->UpdateSliderValue();
    m_section->UpdateWindowWidth();
    if (MoveToothFB* move = MoveBlock(); move && move->GetSelectedTooth()) m_section->UpdateRightWidthPercent();
    m_section->show();
    return;
  }
  CloseBlock(FB_TEETH_PROFILE);
  HideAiAlignPanels();
  m_section->hide();
}

void DesignPanelHost::OnCollision(bool on) {
  if (!on) {
    CloseBlock(FB_TEETH_COLLISION);
    return;
  }
  // Tooth collision and alignment collision may not be started together from here. The action is
  // unchecked before the message appears, so the button already shows that collision stayed off
  // while the user reads it.
  if (IsOpen(FB_ALIGN_COLLISION)) {
    m_context.actions->SetActionChecked(2, false);
    ShowWorkbenchMessage(WorkbenchText("warning", "警告"),
                         WorkbenchText("when AI align/IPR cannot open collision", "操作Ai 排牙间隙/去釉时不能打开碰撞"),
                         false);
    return;
  }
  OpenBlock(FB_TEETH_COLLISION);
}

// Isolating one tooth also takes the gingiva away, and leaving brings it back only if it was there
// before. Starting with gingiva on, entering triggers action 8 to switch it off and notes true;
// leaving triggers 8 again. Starting with it off notes false, and leaving does not touch it.
void DesignPanelHost::OnSingleTooth(bool on) {
  MoveToothFB* move = MoveBlock();
  if (on) {
    if (!move) return;
    // False while no tooth is selected: the display stays as it was.
    if (!move->ShowSingleTooth(true)) {
      // The flag takes the present gingiva state before action 3 is unchecked. Should that lead
      // back into the off branch, nothing is triggered: either gingiva is still checked, or the
      // flag is false.
      m_gingivaWasShown = m_context.IsChecked(8);
      m_context.SetChecked(3, false);
    } else if (m_context.IsChecked(8)) {
      m_context.Trigger(8);
      m_gingivaWasShown = true;
    } else {
      m_gingivaWasShown = false;
    }
    return;
  }
  if (m_gingivaWasShown && !m_context.IsChecked(8)) m_context.Trigger(8);
  if (move) move->ShowSingleTooth(false);
}

void DesignPanelHost::OnGrid(bool on) { on ? OpenBlock(FB_GRID) : CloseBlock(FB_GRID); }

void DesignPanelHost::OnComparison(bool on) {
  if (on) {
    OpenBlock(FB_STATE_COMPARE);
    m_overlay->show();
    m_overlay->Uncheck();
  } else {
    CloseBlock(FB_STATE_COMPARE);
    m_overlay->hide();
  }
  // Outside staging, action 23, the overlay's check is not usable, whether the comparison has just
  // been opened or closed.
  if (!m_context.IsChecked(23)) m_overlay->SetCheckable(false);
}

// Hiding the IPR display also ends the IPR tool, action 13. There is no endless exchange between
// the two, because switching the tool off only closes its block and does not trigger action 6.
void DesignPanelHost::OnIprVisible(bool on) {
  WithBlock<SetIprFB>(m_context.blocks, FB_SET_IPR, [on](SetIprFB& b) { b.SetIprVisibleButtonFlag(on); });
  m_iprVisible = on;
  if (!on && m_context.IsChecked(13)) m_context.Trigger(13);
}

void DesignPanelHost::OnAttachmentTool(bool on) {
  if (!on) {
    // The panel is hidden first because OnAttachmentVisible tests its visibility to decide whether
    // the tool must be switched off as well. Action 30 is left alone, so attachments can stay
    // visible after the tool closes.
    m_attachment->hide();
    CloseBlock(FB_ATTACHMENT);
    return;
  }
  m_attachment->show();
  emit m_treatmentPlay->clearBtnTreatmentAddNode();
  OpenBlock(FB_ATTACHMENT);
  // A trigger flips the action, so it is sent only when attachments are hidden; otherwise opening
  // the tool would switch them off.
  if (!m_attachmentVisible) m_context.Trigger(30);
}

void DesignPanelHost::OnGingiva(bool on) {
  if (!on) {
    CloseBlock(FB_GINGIVA);
    return;
  }
  // Gingiva cannot be switched on while a single tooth is isolated. The check mark is taken back
  // and the block is not opened.
  if (m_context.IsChecked(3)) {
    m_context.SetChecked(8, false);
    return;
  }
  OpenBlock(FB_GINGIVA);
}

// On means perspective and off means parallel projection. VTK frames the two differently, by
// viewing distance and angle or by a parallel scale, so the camera is reset to fit the scene after
// the change, and the clipping range is renewed before drawing.
void DesignPanelHost::OnProjection(bool on) {
  vtkRenderer* renderer = m_context.render->GetRenderer();
  if (!renderer) return;
  renderer->GetActiveCamera()->SetParallelProjection(on ? 0 : 1);
  renderer->ResetCamera();
  renderer->ResetCameraClippingRange();
  m_context.render->Render();
}

void DesignPanelHost::HideAiAlignPanels() {
  for (QWidget* panel : std::initializer_list<QWidget*>{m_newAiAlign, m_archSetting, m_archAdjust, m_coveringPosition,
                                                        m_iprSetting, m_iprOrGapValues})
    panel->hide();
}

// AI alignment and saving a target, action 21, exclude each other: this handler refuses while 21
// is checked and OnSaveTarget refuses while 11 is checked. Switching off must work from any
// sub-panel, so it closes whichever alignment blocks are open and brings tooth movement back.
void DesignPanelHost::OnAiAlign(bool on) {
  if (on) {
    if (m_context.IsChecked(21)) {
      m_context.actions->SetActionChecked(11, false);
      ShowWorkbenchMessage(WorkbenchText("note", "提示"),
                           WorkbenchText("cannot open AI align,when open the target position save function",
                                         "在打开目标位保存功能的时候不能打开AI排牙"),
                           false);
      return;
    }
    // The preparing step runs before the arch block opens and has its counterpart,
    // ProcessArchTransForAfterAlign, after that block closes. Keep the two paired and on their
    // sides of the open and close.
    WithBlock<DentalArchFB>(m_context.blocks, FB_DENTAL_ARCH,
                            [](DentalArchFB& b) { b.ProcessArchTransForBeforeAlign(); });
    OpenBlock(FB_DENTAL_ARCH);
    ShowToothLocks(true);
    WithBlock<DentalArchFB>(m_context.blocks, FB_DENTAL_ARCH,
                            [](DentalArchFB& b) { b.AlignTeethUsePersonalDentalArch(false, true); });
    CloseBlock(FB_TEETH_PROFILE);
    m_newAiAlign->show();
    m_newAiAlign->ResetArchTypeSelection();
    return;
  }
  m_newAiAlign->ResetDentalArchLockers();
  m_context.data->ResetTeethLockState();
  ShowToothLocks(false);
  // The arch block may already be closed here, because opening the arch setting or the IPR setting
  // closes it. The later tests cover the blocks those panels open and the move block they close.
  if (IsOpen(FB_DENTAL_ARCH)) CloseBlock(FB_DENTAL_ARCH);
  WithBlock<DentalArchFB>(m_context.blocks, FB_DENTAL_ARCH, [](DentalArchFB& b) { b.ProcessArchTransForAfterAlign(); });
  if (IsOpen(FB_ALIGN_COLLISION)) CloseBlock(FB_ALIGN_COLLISION);
  if (IsOpen(FB_ALIGN_PARAMETER)) CloseBlock(FB_ALIGN_PARAMETER);
  if (!IsOpen(FB_MOVE_TOOTH)) OpenBlock(FB_MOVE_TOOTH);
  m_context.render->Render();
  HideAiAlignPanels();
}

void DesignPanelHost::OnExtraction(bool on) {
  if (!on) {
    m_extract->hide();
    return;
  }
  // The tooth states are read from the move block on each opening. Without that block the window
  // still opens, with the states it was last given.
  if (MoveToothFB* move = MoveBlock()) {
    TeethInfoForPullout states;
    move->SendToothStatusForPullout(kBothArch, states);
    m_extract->UpdateToothStates(states);
  }
  m_extract->show();
}

void DesignPanelHost::OnIprTool(bool on) {
  if (!on) {
    CloseBlock(FB_SET_IPR);
    return;
  }
  // The block is opened before the context's observer is attached to it, and the lookup is tested
  // because the manager may not hold the block.
  OpenBlock(FB_SET_IPR);
  if (AbstractFunctionBlock* block = m_context.blocks->GetFunctionBlock(FB_SET_IPR))
    block->AddObserver(m_context.observer);
  // OnIprVisible keeps m_iprVisible current. When it is already true no trigger is sent, as that
  // would hide the display the tool works on.
  if (!m_iprVisible) m_context.Trigger(6);
}

void DesignPanelHost::OnBiteJump(bool on) {
  if (on) {
    OpenBlock(FB_MOVE_ARCH);
    m_jawJump->show();
  } else {
    CloseBlock(FB_MOVE_ARCH);
    m_jawJump->hide();
  }
}

// Measuring and moving teeth take turns. The tests avoid closing a move block that is not open, or
// opening it a second time on the way back.
void DesignPanelHost::OnMeasurement(bool on) {
  if (on) {
    if (IsOpen(FB_MOVE_TOOTH)) CloseBlock(FB_MOVE_TOOTH);
    OpenBlock(FB_MEASURE_DISTANCE);
    return;
  }
  CloseBlock(FB_MEASURE_DISTANCE);
  if (!IsOpen(FB_MOVE_TOOTH)) OpenBlock(FB_MOVE_TOOTH);
}

// Tooth movement is closed before the feature block opens and is opened again only after that
// block is closed, so this handler does not leave both open.
void DesignPanelHost::OnFacc(bool on) {
  if (on) {
    CloseBlock(FB_MOVE_TOOTH);
    OpenBlock(FB_TOOTH_FEATURES);
    m_adjustFacc->SetArchType(kBothArch);
    m_adjustFacc->show();
    return;
  }
  CloseBlock(FB_TOOTH_FEATURES);
  m_adjustFacc->hide();
  OpenBlock(FB_MOVE_TOOTH);
}

void DesignPanelHost::OnToothCoordinate(bool on) {
  if (on) {
    OpenBlock(FB_ADJUST_TOOTH_COORDINATE);
    m_adjustCoordinateSystem->show();
  } else {
    CloseBlock(FB_ADJUST_TOOTH_COORDINATE);
    m_adjustCoordinateSystem->hide();
  }
}

void DesignPanelHost::OnMovementTableAction(bool on) {
  if (!on) {
    m_movementTable->hide();
    return;
  }
  m_movementTable->show();
  // A single stored arch decides directly. Otherwise the existing arches do: upper if it exists,
  // alone or with the lower one, and lower if only that exists. Without a wizard or viewpoint
  // block the result is kNoArch, which also selects lower. The table opens with -1, so no tooth is
  // passed even if one is stored.
  bool upper;
  if (m_movementArchType == kUpperArch) {
    upper = true;
  } else if (m_movementArchType == kLowerArch) {
    upper = false;
  } else {
    ViewpointControlFB* viewpoint = m_context.wizard ? m_context.wizard->ViewpointBlock() : nullptr;
    const int exist = viewpoint ? viewpoint->GetExistArch() : kNoArch;
    upper = exist == kUpperArch || exist == kBothArch;
  }
  m_movementTable->SelectUpperArch(upper);
  m_movementTable->ShowUpperMovementTable(upper, -1);
}

namespace {
// Holds the same ranges as IsLowerFdi in the other source file; both are local to their files, so
// a change to one has to be repeated in the other. The value -1 is not lower.
bool IsLowerTooth(int fdi) { return (fdi >= 31 && fdi <= 38) || (fdi >= 41 && fdi <= 48); }
}  // namespace

// A stored tooth wins over the argument. With 36 stored the lower table is shown for 36, whatever
// toothId says; with 11 stored the upper one is. With -1 stored, a toothId of 45 selects the lower
// table and -1 the upper, without a tooth in either case. Nothing happens while the table is
// hidden.
void DesignPanelHost::UpdateMovementTable(int toothId) {
  if (!m_movementTable->isVisible()) return;
  if (IsLowerTooth(m_currentToothId))
    m_movementTable->ShowUpperMovementTable(false, m_currentToothId);
  else if (m_currentToothId == -1)
    m_movementTable->ShowUpperMovementTable(!IsLowerTooth(toothId), -1);
  else
    m_movementTable->ShowUpperMovementTable(true, m_currentToothId);
}

void DesignPanelHost::OnBolton(bool on) {
  if (on) {
    m_bolton->UpdateBoltonInfo();
    m_bolton->show();
  } else {
    m_bolton->hide();
  }
}

void DesignPanelHost::OnToothWidth(bool on) {
  m_toothWidth->UpdateToothWidth();
  m_toothWidth->setVisible(on);
}

void DesignPanelHost::OnSaveTarget(bool on) {
  if (!on) {
    CloseBlock(FB_SAVE_FINAL_STATE);
    m_saveTarget->hide();
    return;
  }
  // The other half of the exclusion in OnAiAlign. The action is unchecked first, and neither the
  // block nor the window is opened.
  if (m_context.IsChecked(11)) {
    m_context.actions->SetActionChecked(21, false);
    ShowWorkbenchMessage(
        WorkbenchText("warning", "提示"),
        WorkbenchText("Can't save target when AI align is activated.", "在打开AI排牙的时候不能打开目标位保存功能"),
        false);
    return;
  }
  OpenBlock(FB_SAVE_FINAL_STATE);
  m_saveTarget->UpdateTargetList();
  m_saveTarget->show();
}

// Playback is stopped before its panel disappears. The scheme name is refreshed before
// GetSchemeName passes it to the plan list, and this happens in both directions.
void DesignPanelHost::OnStaging(bool on) {
  if (!on) m_treatmentPlay->StopPlayback();
  m_treatmentPlay->setVisible(on);
  m_treatmentPlay->SetSchemeName();
  m_treatmentPlay->ResetWidget();
  if (m_context.cases) m_context.cases->ShowPlanList(on, m_treatmentPlay->GetSchemeName());
  if (on) {
    OpenBlock(FB_TREATMENT_PLAN);
    return;
  }
  // Leaving staging also ends what depends on it: the step panel's action, the node selection, and
  // the IPR and attachment displays. The overlay is unchecked and made uncheckable last, reversing
  // onSchemeLoad.
  m_context.SetChecked(29, false);
  m_treatmentPlay->ClearNodeSelection();
  CloseBlock(FB_TREATMENT_PLAN);
  m_context.SetChecked(6, false);
  m_context.SetChecked(30, false);
  m_overlay->Uncheck();
  m_overlay->SetCheckable(false);
}

void DesignPanelHost::OnToothMovePanel(bool on) {
  if (m_context.wizard) m_context.wizard->MoveTooth()->setVisible(on);
}
void DesignPanelHost::OnStepDesignPanel(bool on) { m_treatmentStep->setVisible(on); }

void DesignPanelHost::OnAttachmentVisible(bool on) {
  if (on) {
    m_attachment->OnAttachmentVisibleChanged(2);
    m_attachmentVisible = true;
    return;
  }
  m_attachment->OnAttachmentVisibleChanged(0);
  // Hiding the attachments closes the attachment tool too if its panel is up. OnAttachmentTool
  // hides that panel and does not trigger action 30 on the way off, so the two handlers do not
  // call each other in circles.
  if (m_attachment->isVisible()) m_context.Trigger(7);
  m_attachmentVisible = false;
}

void DesignPanelHost::OnToothMoveWindow(bool on) {
  // A single shared instance that is not part of Windows(), so the host neither keeps a pointer to
  // it nor deletes it. It is placed again on each call: in a view of 1600 by 900, a window of 300
  // by 500 goes to x = 1600 - 300 - 500 = 800 and y = (900 - 500) / 2 = 200.
  ToothMoveFramelessWindow* window = ToothMoveFramelessWindow::GetInstance();
  PanelHostContext::Place(window, m_context.Width() - window->width() - 500,
                          (m_context.Height() - window->height()) / 2);
  window->setVisible(on);
}

void DesignPanelHost::OnEruptionCap(bool on) {
  if (on) {
    if (AbstractFunctionBlock* block = m_context.blocks->GetFunctionBlock(FB_ADD_SPROUT_HAT))
      block->OpenFunctionBlock();
    m_teethCuteHat->UpdateCuteHatButtons();
    m_teethCuteHat->show();
    return;
  }
  // The cap block is closed before the plan is saved, and both arches are saved whichever one was
  // edited. Without a plan block nothing is saved and the panel is still hidden.
  CloseBlock(FB_ADD_SPROUT_HAT);
  WithBlock<TreatmentPlanFB>(m_context.blocks, FB_TREATMENT_PLAN, [](TreatmentPlanFB& b) {
    b.SaveTreatment(kUpperArch, std::string(), false, false);
    b.SaveTreatment(kLowerArch, std::string(), false, false);
  });
  m_teethCuteHat->hide();
}

// ---------------------------------------------------------------- AI alignment panels

void DesignPanelHost::onAiAlignTriggerWidgetOpen(AI_ALIGN_SUB_WIDGET subWidget) {
  AbstractFunctionBlock* parameters = m_context.blocks->GetFunctionBlock(FB_ALIGN_PARAMETER);
  switch (subWidget) {
    case DENTAL_ARCH_SETTING_WIDGET:
      m_archSetting->show();
      m_archSetting->UpdateParameterInfo();
      if (parameters) parameters->OpenFunctionBlock();
      CloseBlock(FB_DENTAL_ARCH);
      ShowToothLocks(false);
      CloseBlock(FB_MOVE_TOOTH);
      break;
    case IPR_SETTING_WIDGET:
      m_iprSetting->show();
      m_iprSetting->ApplyMovementOption();
      CloseBlock(FB_DENTAL_ARCH);
      ShowToothLocks(false);
      CloseBlock(FB_MOVE_TOOTH);
      OpenBlock(FB_ALIGN_COLLISION);
      break;
    case IPR_VALUE_WIDGET: {
      m_iprOrGapValues->show();
      // The map stays empty when there is no parameter block, and kNoArch is then passed as the
      // existing arch, so the panel is still given defined input.
      std::map<int, double> values;
      AlignParameters([&values](AlignParameterFB& b) { b.GetTeethNeighborCollisionValue(values); });
      m_iprOrGapValues->SetIPROrGapValues(values);
      m_iprOrGapValues->SetArchEnabled(parameters ? parameters->GetExistArch() : kNoArch);
      break;
    }
    case MIDDLE_LINE_ADJUST_WIDGET:
      m_archAdjust->show();
      AlignParameters([this](AlignParameterFB& b) {
        // The adjustment type is taken from the panel and set before the mid plane opens, so the
        // plane starts with the chosen type.
        b.SetMidLineAdjustType(static_cast<MidLineAdjustType>(m_archAdjust->GetMidLineAdjustType()));
        b.OpenAdjustMidPlane();
      });
      break;
    case SET_POSITION_WIDGET: {
      // Both values stay 0.0 when there is no parameter block. Mind the order of the calls, which
      // take overjet first although overbite is declared first.
      double overbite = 0.0, overjet = 0.0;
      AlignParameters([&](AlignParameterFB& b) { b.GetOverjetOverbite(overjet, overbite); });
      m_coveringPosition->SetOverbiteOverjet(overjet, overbite);
      m_coveringPosition->show();
      AlignParameters([](AlignParameterFB& b) { b.SetLockOverjetOverBiteTeeth(false); });
      // The arch setting closed tooth movement; this panel needs it, so it is opened again
      // together with the lock buttons. Cancel and complete both close it before going back to the
      // arch setting.
      if (!IsOpen(FB_MOVE_TOOTH)) {
        OpenBlock(FB_MOVE_TOOTH);
        ShowToothLocks(true);
      }
      break;
    }
  }
}

// Goes one level back after a quit or cancel without taking over values. The first two panels
// return to the main alignment panel, the other three to the arch setting. The panel being left is
// not hidden here.
void DesignPanelHost::onAiAlignSubWidgetHide(AI_ALIGN_SUB_WIDGET subWidget) {
  switch (subWidget) {
    case DENTAL_ARCH_SETTING_WIDGET:
    case IPR_SETTING_WIDGET:
      m_newAiAlign->show();
      // Each of the two panels opened a different block, so the panel decides which one to close.
      // Movement, the arch block and the lock buttons then return, as they were after
      // OnAiAlign(true).
      CloseBlock(subWidget == DENTAL_ARCH_SETTING_WIDGET ? FB_ALIGN_PARAMETER : FB_ALIGN_COLLISION);
      OpenBlock(FB_MOVE_TOOTH);
      OpenBlock(FB_DENTAL_ARCH);
      ShowToothLocks(true);
      break;
    case IPR_VALUE_WIDGET:
    case MIDDLE_LINE_ADJUST_WIDGET:
    case SET_POSITION_WIDGET:
      m_archSetting->show();
      if (subWidget == MIDDLE_LINE_ADJUST_WIDGET) AlignParameters([](AlignParameterFB& b) { b.CloseAdjustMidPlane(); });
      // The arch setting works with tooth movement closed, so the block that was opened for the
      // position panel has to go before returning there.
      if (subWidget == SET_POSITION_WIDGET && IsOpen(FB_MOVE_TOOTH)) CloseBlock(FB_MOVE_TOOTH);
      break;
  }
}

// Finishes a panel after its values are accepted. Unlike the cancel slot it hides the panel
// itself, and for the IPR values it also writes the user's entries back to the parameter block.
void DesignPanelHost::onAiAlignSubWidgetComplete(AI_ALIGN_SUB_WIDGET subWidget) {
  switch (subWidget) {
    case IPR_SETTING_WIDGET:
      m_iprSetting->hide();
      m_newAiAlign->show();
      CloseBlock(FB_ALIGN_COLLISION);
      // The lock buttons are switched on only when the arch block had to be opened again; if it
      // was still open, their state is left as it is.
      if (!IsOpen(FB_DENTAL_ARCH)) {
        OpenBlock(FB_DENTAL_ARCH);
        ShowToothLocks(true);
      }
      if (!IsOpen(FB_MOVE_TOOTH)) OpenBlock(FB_MOVE_TOOTH);
      break;
    case IPR_VALUE_WIDGET: {
      std::map<int, double> values;
      // Reads the edited values into a fresh map and passes them on in one call, the reverse of
      // the transfer made when this panel was opened.
      m_iprOrGapValues->GetIPROrGapValues(values);
      AlignParameters([&values](AlignParameterFB& b) { b.SetTeethNeighborCollisionValue(values); });
      m_iprOrGapValues->hide();
      m_archSetting->show();
      break;
    }
    case MIDDLE_LINE_ADJUST_WIDGET:
      m_archAdjust->hide();
      m_archSetting->show();
      AlignParameters([](AlignParameterFB& b) { b.CloseAdjustMidPlane(); });
      break;
    case SET_POSITION_WIDGET:
      m_coveringPosition->hide();
      m_archSetting->show();
      // Sets the lock that opening the panel had released; cancelling does not do so from here.
      // The parameter block is drawn last, once movement is closed.
      AlignParameters([](AlignParameterFB& b) { b.SetLockOverjetOverBiteTeeth(true); });
      if (IsOpen(FB_MOVE_TOOTH)) CloseBlock(FB_MOVE_TOOTH);
      if (AbstractFunctionBlock* block = m_context.blocks->GetFunctionBlock(FB_ALIGN_PARAMETER)) block->Render();
      break;
    // Nothing to do: InitAiAlignConnections connects no completion signal of the arch setting,
    // which is left through its quit signal.
    case DENTAL_ARCH_SETTING_WIDGET:
      break;
  }
}
