/*
 * Links the treatment plan windows to the playback strip, the function blocks, the network panels
 * and the workbench's numbered actions, which it reaches through the shared context. The three
 * Create steps come first, because the Init steps connect and hide windows without checking that
 * they exist. From then on signals drive it: a window or the strip emits, a slot here asks a block
 * or the server, then a window is filled, placed and shown. A video export is the one longer
 * process; it runs from slot to slot on playback signals, guarded by m_recording.
 */
#include "cases/CasesPanelHost.h"

#include <QRect>
#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QPointer>

#include "ActionManager.h"
#include "MineProgressDialog.h"
#include "PanelHostContext.h"
#include "WorkbenchLog.h"
#include "WorkbenchMessageBox.h"
#include "VTKOpenGLWidget.h"
#include "BlockCall.h"
#include "CurrentCaseStore.h"
#include "SessionStore.h"
#include "cases/SchemeListWidget.h"
#include "cases/WindowFrameSource.h"
#include "core/FunctionBlockManager.h"
#include "movement/MoveToothFB.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "plan/PrintModelFB.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/OutputTreatmentVideoFB.h"
#include "plan/VideoExportParameterSettingFB.h"
#include "cases/SchemeExportSTLDialog.h"
#include "cases/SchemeExportTypeDialog.h"
#include "cases/SchemeExportVideoDialog.h"
#include "cases/SchemeListFramelessWidget.h"
#include "cases/SchemeManagementDialog.h"
#include "cases/SchemeSelectionDialog.h"
#include "cases/SchemeToolWidget.h"
#include "cases/SubmitSchemeFramelessWidget.h"
#include "cases/SubmitSchemeWidget.h"
#include "design/TreatmentPlayWidget.h"

// The context is kept by reference, so it must outlive the host. Its design and net panels have to
// be set before the Init steps run, since these connect only what they find at that moment and do
// not come back for a panel set later.
CasesPanelHost::CasesPanelHost(PanelHostContext& context) : m_context(context) {}

// The tool bar is not in Windows(): it was created with the context's view as its parent, and Qt
// deletes a child with its parent. The others have no parent and would leak without this loop.
// Windows not yet created are null here, which delete accepts.
CasesPanelHost::~CasesPanelHost() {
  for (QWidget* window : Windows()) delete window;
}

// Entries are null until the matching Create step has run, so a caller that may come earlier has
// to test each one. The list is built anew at each call, because ShowSchemeListWidget replaces
// m_schemeList.
QList<QWidget*> CasesPanelHost::Windows() const {
  return {m_schemeManagement, m_schemeSelection, m_busy,         m_exportType,
          m_exportStl,        m_exportVideo,     m_submitScheme, m_schemeList};
}

void CasesPanelHost::CreatePlanWindows() {
  m_schemeTool = new SchemeToolWidget(m_context.view);
  m_schemeManagement = new SchemeManagementDialog(nullptr);
  m_schemeSelection = new SchemeSelectionDialog(nullptr);
  m_busy = new MineProgressDialog(nullptr);
}

void CasesPanelHost::CreateExportDialogs() {
  m_exportType = new SchemeExportTypeDialog(nullptr);
  m_exportStl = new SchemeExportSTLDialog(nullptr);
  m_exportVideo = new SchemeExportVideoDialog(nullptr);
}

void CasesPanelHost::CreateSubmissionWindows() {
  m_submitScheme = new SubmitSchemeFramelessWidget(nullptr);
  m_schemeList = new SchemeListFramelessWidget(nullptr);
}

// Needs CreatePlanWindows first. ShowTreatmentPlan has two overloads, so qOverload names the one
// whose bool takes the signal's argument; a plain member address would be ambiguous.
void CasesPanelHost::InitSchemeManagementConnections() {
  m_schemeTool->hide();
  m_schemeManagement->hide();
  connect(m_schemeManagement, &SchemeManagementDialog::ShowTreatmentPlan, this,
          qOverload<bool>(&CasesPanelHost::ShowTreatmentPlan));
  qRegisterMetaType<bool>("bool");
  // Queued, so the two actions are switched only once control is back in the event loop, after the
  // code that emitted the signal has finished.
  connect(m_schemeManagement, &SchemeManagementDialog::existAttachmentAndIPR, this,
          &CasesPanelHost::checkAttachmentAndIPR, Qt::QueuedConnection);
  if (DesignPanels* design = m_context.design) {
    connect(m_schemeManagement, &SchemeManagementDialog::UpdateTreantPlayWidget, design->TreatmentPlay(),
            &TreatmentPlayWidget::UpdateScheme);
    connect(m_schemeManagement, &SchemeManagementDialog::TriggerOnDeleteScheme, design->TreatmentPlay(),
            &TreatmentPlayWidget::ResetWidget);
  }
  connect(m_schemeManagement, &SchemeManagementDialog::ResetTreatmentPlayWidget, this,
          &CasesPanelHost::ResetTreatmentPlayWidget);
  connect(m_schemeManagement, &SchemeManagementDialog::ShowSchemeExportTypeDialog, this,
          &CasesPanelHost::ShowSchemeExportTypeDialog);
  connect(m_schemeManagement, &SchemeManagementDialog::ShowSchemeSubmissionAuditWidget, this,
          &CasesPanelHost::ShowSubmitSchemeWidget);
  connect(m_schemeManagement, &SchemeManagementDialog::ShowSchemeSubmissionRecordWidget, this,
          &CasesPanelHost::ShowSchemeListWidget);
}

// Without design panels the dialog is still hidden, but its two ways of making a plan stay
// unconnected, as the playback strip does the work for both.
void CasesPanelHost::InitSelectionConnections() {
  m_schemeSelection->hide();
  if (!m_context.design) return;
  TreatmentPlayWidget* playback = m_context.design->TreatmentPlay();
  connect(m_schemeSelection, &SchemeSelectionDialog::CreateDefaultScheme, playback,
          &TreatmentPlayWidget::CreateDefaultScheme);
  connect(m_schemeSelection, &SchemeSelectionDialog::AutoGenerateScheme, playback,
          &TreatmentPlayWidget::AutoGenerateScheme);
}

void CasesPanelHost::InitDialogConnections() {
  m_busy->hide();
  m_exportType->hide();
  m_exportStl->hide();
  m_exportVideo->hide();
  connect(m_busy, &MineProgressDialog::ShowMineProgressDialog, this, &CasesPanelHost::ShowMineProgressDialog);
  connect(m_busy, &MineProgressDialog::HideMineProgressDialog, this, &CasesPanelHost::HideMineProgressDialog);
  connect(m_exportType, &SchemeExportTypeDialog::ShowSchemeExportSTLDialog, this,
          &CasesPanelHost::ShowSchemeExportSTLDialog);
  connect(m_exportType, &SchemeExportTypeDialog::ShowSchemeExportVideoDialog, this,
          &CasesPanelHost::ShowSchemeExportVideoDialog);
  connect(m_exportVideo, &SchemeExportVideoDialog::triggerOnExplorVideo, this,
          &CasesPanelHost::onExportVideoOptionSubmit);
}

// Needs both CreatePlanWindows and CreateSubmissionWindows, since it joins the tool bar, the
// management dialog and the submission window. The early return without net panels skips just the
// submission's connections, so new tool bar connections belong above it.
void CasesPanelHost::InitToolConnections() {
  connect(m_schemeTool, &SchemeToolWidget::ShowSchemeManagementWidget, this,
          &CasesPanelHost::ShowSchemeManagementWidget);
  connect(m_schemeTool, &SchemeToolWidget::ShowSubmitSchemeWidget, this, &CasesPanelHost::ShowSubmitSchemeWidget);
  connect(m_schemeTool, &SchemeToolWidget::ShowSchemeRemoteListWidget, this, &CasesPanelHost::ShowSchemeListWidget);
  connect(m_schemeTool, &SchemeToolWidget::triggerOnSchemeExprot, m_schemeManagement,
          &SchemeManagementDialog::ClickSchemeExportBtn);
  NetPanels* net = m_context.net;
  if (!net) return;
  connect(m_submitScheme, &SubmitSchemeFramelessWidget::triggerOnSubmitTreatmentPlan, net, &NetPanels::onSubmitTpStart);
  SubmitSchemeWidget* page = m_submitScheme->GetSubmitSchemeWidget();
  connect(page, &SubmitSchemeWidget::triggerOnSproutHatUpload, net, &NetPanels::onSproutHatUpload);
  // Naming net as the context object ties the connection to its life: once net is destroyed the
  // lambda is no longer called, so the captured pointer is not used after that.
  connect(page, &SubmitSchemeWidget::triggerOnFileCreated, net, [net] { net->ShowDataSyncProgress(); });
}

// The gaps to the right and lower edges repeat those the Place methods and ShowSchemeListWidget
// compute themselves: 100 from the right, and -30 for the list, which is the + 30 used there.
// Change both together, or a window will jump between two places. The list can be missing before
// CreateSubmissionWindows, hence its own test.
PanelHostPlaces CasesPanelHost::PanelPlaces() const {
  using P = PanelHostPlace;
  PanelHostPlaces places{{m_schemeTool, P::End, 100, P::End, SchemeToolBottomGap()},
                         {m_schemeManagement, P::End, 100, P::End, SchemeManagementBottomGap()}};
  if (m_schemeList) places.append({m_schemeList, P::End, 100, P::End, -30});
  return places;
}

// ---------------------------------------------------------------- switching

// The dialog reaches 30 px past the window's lower edge, unless the window
// is so narrow that it would then lie over the playback strip's right end
// (its create and play buttons): it stands above the strip instead.
int CasesPanelHost::SchemeManagementBottomGap() const {
  const int below = -30;
  if (!m_context.design) return below;
  const QWidget* strip = m_context.design->TreatmentPlay();
  const int width = m_context.Width();
  const int dialogLeft = width - m_schemeManagement->width() - 100;
  const int stripRight = (width + strip->width()) / 2;
  return stripRight > dialogLeft ? 60 + strip->height() + 8 : below;
}

// At 20 px above the window's lower edge the toolbar lies over the right end
// of a shown playback strip (the lower jaw's create button) unless the window
// is wide enough for both; it then stands above the strip.
int CasesPanelHost::SchemeToolBottomGap() const {
  const int below = 20;
  if (!m_context.design || !m_schemeTool) return below;
  const QWidget* strip = m_context.design->TreatmentPlay();
  const QWidget* parent = m_schemeTool->parentWidget();
  // isVisible() is also false while a parent of the strip is hidden, so the tool bar then keeps
  // its low place.
  if (!strip || !parent || !strip->isVisible()) return below;
  const QRect tool(m_context.Width() - m_schemeTool->width() - 100, m_context.Height() - m_schemeTool->height() - below,
                   m_schemeTool->width(), m_schemeTool->height());
  // The strip and the tool bar may have different parents, so the strip's corner goes through
  // global coordinates into those of the tool bar's parent before the two are compared. If the
  // strip's top is at 860 in a window 1000 high, the gap becomes 1000 - 860 + 8 = 148, which puts
  // the tool bar's lower edge at 852, 8 px above the strip.
  const QRect placed(parent->mapFromGlobal(strip->mapToGlobal(QPoint(0, 0))), strip->size());
  return tool.intersects(placed) ? m_context.Height() - placed.top() + 8 : below;
}

void CasesPanelHost::PlaceSchemeTool() {
  PanelHostContext::Place(m_schemeTool, m_context.Width() - m_schemeTool->width() - 100,
                          m_context.Height() - m_schemeTool->height() - SchemeToolBottomGap());
}

void CasesPanelHost::PlaceSchemeManagement() {
  PanelHostContext::Place(m_schemeManagement, m_context.Width() - m_schemeManagement->width() - 100,
                          m_context.Height() - m_schemeManagement->height() - SchemeManagementBottomGap());
}

// The name is set before the list is rebuilt, so the rebuilt list can mark the playing plan. The
// tool bar is placed again as well, because its gap depends on whether the strip is shown. All
// this also happens when the dialog is being hidden.
void CasesPanelHost::ShowPlanList(bool on, const QString& schemeName) {
  m_schemeManagement->SetCurrentSchemeName(schemeName);
  m_schemeManagement->UpdateSchemeList();
  m_schemeManagement->setVisible(on);
  PlaceSchemeManagement();
  PlaceSchemeTool();
}

void CasesPanelHost::ShowSchemeTool() { m_schemeTool->show(); }
void CasesPanelHost::SetSchemeOpened() { m_schemeManagement->SetSchemeOpened(true); }

void CasesPanelHost::ShowSchemeManagementWidget() {
  m_schemeManagement->UpdateSchemeList();
  PlaceSchemeManagement();
  m_schemeManagement->show();
}

// The strip asks once it made a plan. The block makes it under another name
// than the one proposed when that one holds another plan of the jaw: the list
// marks, and exports, the plan the block holds open.
void CasesPanelHost::UpdateSchemeLists() {
  if (m_context.blocks)
    WithBlock<TreatmentPlanFB>(m_context.blocks, FB_TREATMENT_PLAN, [this](TreatmentPlanFB& plan) {
      const std::string open = plan.GetTreatmentPlaneName();
      // The block keeps the name in the local 8-bit encoding, so it is converted from that and not
      // from UTF-8. With no plan open the name is empty and the dialog keeps the one it had.
      if (!open.empty()) m_schemeManagement->SetCurrentSchemeName(QString::fromLocal8Bit(open.c_str()));
    });
  m_schemeManagement->UpdateSchemeList();
}

// Action 23 is triggered only while unchecked, since triggering a checked action would switch it
// off again. The hide comes last, so it also undoes a show that the trigger may have caused. When
// the action is already checked, the dialog is left as it is, even for a remote scheme.
void CasesPanelHost::ShowTreatmentPlan(bool remoteScheme) {
  if (m_context.IsChecked(23)) return;
  m_context.Trigger(23);
  if (remoteScheme) m_schemeManagement->hide();
}

void CasesPanelHost::ShowTreatmentPlan() { ShowTreatmentPlan(false); }

// Each action is first brought to off and then switched on if the plan has such items. An action
// that was on and stays on therefore toggles twice, off and on, so whatever listens to toggled
// runs again for the new plan; setting the final state directly would emit nothing in that case.
void CasesPanelHost::checkAttachmentAndIPR(bool attachExist, bool iprExist) {
  QAction* attachment = m_context.actions->GetAction(30);
  QAction* ipr = m_context.actions->GetAction(6);
  if (attachment->isChecked()) attachment->toggle();
  if (ipr->isChecked()) ipr->toggle();
  if (attachExist) attachment->toggle();
  if (iprExist) ipr->toggle();
}

// The strip is the source of the name: SetSchemeName() and ResetWidget() run first, and the dialog
// then takes over what the strip reports. Reading the name earlier would leave the dialog with the
// previous one.
void CasesPanelHost::ResetTreatmentPlayWidget() {
  if (!m_context.IsChecked(23)) m_context.Trigger(23);
  if (!m_context.design) return;
  TreatmentPlayWidget* playback = m_context.design->TreatmentPlay();
  playback->SetSchemeName();
  playback->ResetWidget();
  m_schemeManagement->SetCurrentSchemeName(playback->GetSchemeName());
}

// Puts the middle of the dialog's lower edge at the cursor. With the cursor at (800, 600) and a
// dialog of 300 by 200, its corner is at (650, 400).
void CasesPanelHost::ShowSchemeSelectionDialog(bool) {
  const QPoint cursor = QCursor::pos();
  PanelHostContext::Place(m_schemeSelection, cursor.x() - m_schemeSelection->width() / 2,
                          cursor.y() - m_schemeSelection->height());
  m_schemeSelection->show();
}

void CasesPanelHost::ShowMineProgressDialog() {
  m_busy->SetDescription(WorkbenchIsEnglish() ? QString("loading data, please wait...")
                                              : QString::fromUtf8("正在加载牙齿数据，请等待... ..."));
  m_busy->show();
  PanelHostContext::Place(m_busy, (m_context.Width() - m_busy->width()) / 2, 120);
  // Lets the dialog paint before the caller goes on with work that may keep the event loop from
  // running. Other pending events are handled here too, so slots can run before this call returns.
  QCoreApplication::processEvents();
}

void CasesPanelHost::HideMineProgressDialog() {
  m_busy->ResetAnimation();
  m_busy->hide();
}

// ---------------------------------------------------------------- exports

void CasesPanelHost::PlaceInMiddle(QWidget* window) const {
  PanelHostContext::Place(window, (m_context.Width() - window->width()) / 2,
                          (m_context.Height() - window->height()) / 2 + 30);
}

void CasesPanelHost::ShowSchemeExportTypeDialog(QString name, QString date) {
  // The attachment tool would take the presses meant for the dialog's view.
  if (m_context.IsChecked(7)) m_context.SetChecked(7, false);
  m_exportType->SetSchemeName(name);
  m_exportType->SetSchemeDate(date);
  // exec() waits in an event loop of its own until the dialog closes, so name and date must be set
  // before it.
  m_exportType->exec();
}

void CasesPanelHost::ShowSchemeExportSTLDialog(QString, QString) {
  if (!SessionStore::GetInstance().HasPermission("exportStlBtn")) {
    ShowWorkbenchMessage(WorkbenchText("warning", "警告"), WorkbenchText("No access", "您没有权限进行此操作"), false);
    return;
  }
  // The zeros are what the dialog gets if the lambda does not run. Otherwise the block's ranges
  // are read and written back through its setters, so the block and the dialog start from the same
  // steps.
  int upperFirst = 0, upperLast = 0, lowerFirst = 0, lowerLast = 0;
  WithBlock<PrintModelFB>(m_context.blocks, FB_PRINT_MODEL, [&](PrintModelFB& block) {
    block.GetUpperPrintStep(upperFirst, upperLast);
    block.GetLowerPrintStep(lowerFirst, lowerLast);
    block.SetUpperPrintStep(upperFirst, upperLast);
    block.SetLowerPrintStep(lowerFirst, lowerLast);
  });
  m_exportStl->SetPatientNumber(CurrentCaseStore::GetInstance().GetCaseAliasId());
  m_exportStl->SetStepRange(upperFirst, upperLast, lowerFirst, lowerLast);
  m_exportStl->show();
  PlaceInMiddle(m_exportStl);
  // An open tooth movement block is closed once the dialog is up; the test keeps a block that is
  // not open from being closed.
  WithBlock<MoveToothFB>(m_context.blocks, FB_MOVE_TOOTH, [](MoveToothFB& block) {
    if (block.GetIsFBOpened()) block.CloseFunctionBlock();
  });
}

void CasesPanelHost::ShowSchemeExportVideoDialog(QString, QString) {
  PlaceInMiddle(m_exportVideo);
  m_exportVideo->InitExportParams();
  m_exportVideo->show();
}

// The plan plays by itself from the start step, one frame per shown step;
// the recording ends at the end step or when the playback stops earlier.
void CasesPanelHost::onExportVideoOptionSubmit(QVariantMap exportMap) {
  // A second request during a recording is dropped here: it would replace the frame source and the
  // connections the running one depends on.
  if (m_recording || !m_context.design || !m_context.blocks) return;
  WorkbenchWindow* window = m_context.workbench;
  TreatmentPlayWidget* playback = m_context.design->TreatmentPlay();
  auto* settings = dynamic_cast<VideoExportParameterSettingFB*>(
      m_context.blocks->GetFunctionBlock(FB_VIDEO_EXPORT_PARAMETER_SETTING));
  auto* video = dynamic_cast<OutputTreatmentVideoFB*>(m_context.blocks->GetFunctionBlock(FB_OUTPUT_TREATMENT_VIDEO));
  if (!window || !settings || !video) return;
  const QString exportUrl = exportMap.value("exportUrl").toString();
  const int viewOption = exportMap.value("viewOption").toInt();
  const QStringList display = exportMap.value("displayOption").toStringList();
  const int stageStart = exportMap.value("stageStart").toInt();
  // The keys, "sageEnd" included, must match those of the map's sender exactly. A key that is not
  // found reads as 0, so a start of 3 would then fail the range test below as 3 > 0.
  const int stageEnd = exportMap.value("sageEnd").toInt();
  const int speed = exportMap.value("speedOption").toInt();
  // A range the plan cannot play would never reach its end step, leaving the
  // windows hidden and the blocks open.
  if (stageStart < 0 || stageStart > stageEnd || stageEnd > playback->GetTotalStep()) {
    ShowWorkbenchMessage(WorkbenchText("warning", "警告"),
                         WorkbenchText("The chosen steps are not in the plan.", "所选步骤不在方案范围内"), false);
    return;
  }

  // Comes before the loop, which only switches options on: an option missing from the list is not
  // switched off here. Codes that are not a number become 0 and fall to the default branch.
  settings->InitialParameter();
  for (const QString& code : display) {
    switch (code.toInt(nullptr, 10)) {
      case 1:
        settings->SetIsShowAttachment(true);
        break;
      case 2:
        settings->SetIsShowIpr(true);
        break;
      case 3:
        settings->SetIsShowStateCompare(true);
        break;
      case 4:
        settings->SetIsShowOcclusalInterference(true);
        break;
      case 5:
        settings->SetIsShowToothNumber(true);
        break;
      default:
        break;
    }
  }
  settings->SetViewOption(viewOption);
  settings->OpenFunctionBlock();

  // Like every path handed to the library: in the local 8-bit encoding.
  video->Setm_vediopicPath(exportUrl.toLocal8Bit().toStdString());
  // The host owns the source and the block receives a bare pointer, so m_frames has to stay alive
  // for as long as the block records.
  m_frames = std::make_unique<WindowFrameSource>(m_context.window);
  video->SetFrameSource(m_frames.get());
  video->Setm_StartStep(stageStart);
  // Speeds 1 to 3 map to the enum values 0 to 2, so 2 becomes 1. Any other value, such as the 0 of
  // a missing key, leaves the block's frame rate untouched.
  if (speed >= 1 && speed <= 3) video->SetFrameRate(static_cast<OutputTreatmentVideoFB::FrameRate>(speed - 1));
  m_context.blocks->OpenFunctionBlcok(FB_OUTPUT_TREATMENT_VIDEO);
  video->StartRecord();

  window->onSubWidgetHide();
  // The flag, the end step and both connections are in place before the playback starts, so its
  // first step already finds a recording to add to.
  m_recording = true;
  m_recordEnd = stageEnd;
  m_recordStep = connect(playback, &TreatmentPlayWidget::triggerOnLastStep, this, &CasesPanelHost::OnRecordedStep,
                         Qt::QueuedConnection);
  m_recordStop = connect(playback, &TreatmentPlayWidget::PlaybackStopped, this, &CasesPanelHost::EndVideoRecording,
                         Qt::QueuedConnection);
  playback->ExportVideoAutoPlay(video->GetStageInterval(), stageStart);
}

// The connection is queued, so a step posted before the recording ended can still arrive after the
// disconnect; the flag drops it. The frame is taken before the end test, so the end step is part
// of the video: steps 3, 4 and 5 with an end of 5 give three frames.
void CasesPanelHost::OnRecordedStep(int step) {
  if (!m_recording) return;
  WithBlock<OutputTreatmentVideoFB>(m_context.blocks, FB_OUTPUT_TREATMENT_VIDEO,
                                    [step](OutputTreatmentVideoFB& video) { video.RecordOneFrame(step); });
  if (step == m_recordEnd) EndVideoRecording();
}

void CasesPanelHost::EndVideoRecording() {
  if (!m_recording) return;
  // Cleared, with both connections cut, before StopPlay(), so that a stop signal caused by that
  // call does not lead back here and end the recording twice. The design panels and blocks need no
  // test, as a recording starts only when both exist.
  m_recording = false;
  disconnect(m_recordStep);
  disconnect(m_recordStop);
  m_context.design->TreatmentPlay()->StopPlay();
  // Stays false, and so leads to the error message, if the lambda does not run. The frame source
  // is detached after EndRecording() and not before, so it is still there while the block
  // finishes.
  bool started = false;
  WithBlock<OutputTreatmentVideoFB>(m_context.blocks, FB_OUTPUT_TREATMENT_VIDEO,
                                    [&started](OutputTreatmentVideoFB& video) {
                                      started = video.EndRecording();
                                      video.SetFrameSource(nullptr);
                                    });
  m_context.blocks->CloseFunctionBlock(FB_OUTPUT_TREATMENT_VIDEO);
  m_context.blocks->CloseFunctionBlock(FB_VIDEO_EXPORT_PARAMETER_SETTING);
  if (started)
    ShowWorkbenchMessage(WorkbenchText("note", "提示"),
                         WorkbenchText("video download succeeded!", "方案播放视频录制成功！"), false);
  else
    ShowWorkbenchMessage(WorkbenchText("error", "错误"), WorkbenchText("video export failed", "方案视频导出失败"),
                         false);
  if (WorkbenchWindow* window = m_context.workbench) window->onSubWidgetVisible();
}

// ---------------------------------------------------------------- submission

void CasesPanelHost::ShowSubmitSchemeWidget() {
  // The local permission is tested first, so a user without it causes no request. The server is
  // then asked at each opening, as the answer depends on the case's current status.
  if (!SessionStore::GetInstance().HasPermission("submitTPBtn")) {
    ShowWorkbenchMessage(WorkbenchText("warning", "警告"), WorkbenchText("No access to submit.", "您没有权限上传方案"),
                         false);
    return;
  }
  const QString caseId = CurrentCaseStore::GetInstance().GetCaseId();
  auto* front = NetworkRequestFrame::GetInstance();
  // A missing or false "data", like a failed request, refuses.
  const bool allowed = front->Request(ServerApi::WithCaseId(ServerApi::kCheckCanBeUploadTp, caseId), REQUEST_GET) &&
                       GenerateJson::ParseDataBool(front->GetReplyData());
  if (!allowed) {
    ShowWorkbenchMessage(
        WorkbenchText("warning", "警告"),
        WorkbenchText("Submission is not allowed due to the case status.", "当前病例状态不允许提交方案"), false);
    return;
  }
  m_submitScheme->InitSubmitScheme();
  // Placed once shown: a window takes its final size at its first show.
  m_submitScheme->show();
  PlaceInMiddle(m_submitScheme);
}

// ---------------------------------------------------------------- submission records

void CasesPanelHost::ShowSchemeListWidget() {
  // The requests of a window being filled wait in nested loops; a second
  // show meanwhile would release the window whose code is on the stack.
  if (m_schemeListLoading) return;
  // A loaded window is reused and just shown again. One that is still unloaded, after a failed
  // load or after ClearSchemeList, is replaced here, so asking again also loads again.
  if (!m_schemeList || !m_schemeList->IsSchemeListLoaded()) {
    // Released later, never under a caller: the stale window may be the
    // sender of this very request.
    if (m_schemeList) m_schemeList->deleteLater();
    m_schemeList = new SchemeListFramelessWidget(nullptr);
    m_schemeList->setObjectName("mSchemeListWidget");
    // Connected before the load, so signals the page emits while it is being filled already
    // arrive.
    ConnectSchemeList();
    QPointer<SchemeListFramelessWidget> window = m_schemeList;
    m_schemeListLoading = true;
    window->LoadSchemeList();
    // Reset before the test for a destroyed window; with the order reversed, that return would
    // leave the flag set and block later requests. The QPointer turns null if the window is
    // deleted while its requests wait.
    m_schemeListLoading = false;
    if (!window) return;
  }
  PanelHostContext::Place(m_schemeList, m_context.Width() - m_schemeList->width() - 100,
                          m_context.Height() - m_schemeList->height() + 30);
  m_schemeList->show();
}

// Runs for each new records window, because the connections of the replaced one end with it. The
// page shares the management dialog's slots for opening a plan, so both lists behave alike.
void CasesPanelHost::ConnectSchemeList() {
  SchemeListWidget* page = m_schemeList->GetSchemeListWidget();
  connect(page, &SchemeListWidget::ShowTreatmentPlan, this, qOverload<bool>(&CasesPanelHost::ShowTreatmentPlan));
  connect(page, &SchemeListWidget::existAttachmentAndIPR, this, &CasesPanelHost::checkAttachmentAndIPR,
          Qt::QueuedConnection);
  if (m_context.design)
    connect(page, &SchemeListWidget::UpdateTreantPlayWidget, m_context.design->TreatmentPlay(),
            &TreatmentPlayWidget::UpdateScheme);
  SchemeManagementDialog* management = m_schemeManagement;
  // The dialog is given the submitted plan's time first and then hidden. As it is also the context
  // object, the lambda cannot run after the dialog is destroyed.
  connect(page, &SchemeListWidget::triggerOnSendRemoteSchemeCreateTime, management, [management](QString time) {
    management->onCurrentSchemeUpdateTimeSend(time);
    management->hide();
  });
}

// Uses the same order as EndVideoRecording, flag and connections before StopPlay(), but does not
// call EndRecording() and shows no message. Does nothing when no recording runs, so it can be
// called on each change of case.
void CasesPanelHost::AbandonVideoRecording() {
  if (!m_recording) return;
  m_recording = false;
  disconnect(m_recordStep);
  disconnect(m_recordStop);
  m_context.design->TreatmentPlay()->StopPlay();
  m_context.blocks->CloseFunctionBlock(FB_OUTPUT_TREATMENT_VIDEO);
  m_context.blocks->CloseFunctionBlock(FB_VIDEO_EXPORT_PARAMETER_SETTING);
}

// The records window is not deleted here: the cleared mark makes the next ShowSchemeListWidget
// replace it, and until then the destructor can still release it.
void CasesPanelHost::ClearSchemeList() {
  if (m_submitScheme) m_submitScheme->close();
  if (!m_schemeList) return;
  m_schemeList->SetSchemeListLoaded(false);
  m_schemeList->close();
}
