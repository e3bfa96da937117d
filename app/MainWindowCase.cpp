// Case entry, the case folder, the case-server calls of the workbench and
// the flows that come with the plan and export windows.
#include "MainWindow.h"

#include <QAction>
#include <QDebug>
#include <QFileInfo>
#include <QStringList>
#include <QTextCodec>
#include <algorithm>
#include <cmath>
#include <optional>

#include "ActionManager.h"
#include "AfterFirstFrame.h"
#include "CurrentCaseStore.h"
#include "platform/FolderOpener.h"
#include "IniSetting.h"
#include "LangaugeManager.h"
#include "BlockCall.h"
#include "SmallSharedWidgets.h"
#include "WorkbenchLog.h"
#include "WorkbenchMessageBox.h"
#include "ai/AIProcessFB.h"
#include "movement/AddSproutHatFB.h"
#include "core/FunctionBlockManager.h"
#include "core/KeptReduction.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ScanImport.h"
#include "core/ViewpointControlFB.h"
#include "movement/MoveToothFB.h"
#include "plan/StateCompareFB.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "wizard/PatientInfoWidget.h"
#include "wizard/StateViewManager.h"
#include "wizard/GingivaShader.h"
#include "wizard/ToothShader.h"
#include "wizard/UndoAndRedoWidget.h"
#include "wizard/WizardPanelHost.h"
#include "cases/CasesPanelHost.h"
#include "cases/SubmitSchemeFramelessWidget.h"
#include "cases/SchemeListFramelessWidget.h"
#include "design/AdjustCoordinateAxisWidget.h"
#include "design/AdjustCoordinateSystemFramelessWidget.h"
#include "design/AdjustFACCWidget.h"
#include "design/AttachmentWidget.h"
#include "design/AutoPlayIntro.h"
#include "design/BoltonFramelessWidget.h"
#include "design/DesignPanelHost.h"
#include "design/DesignToolBigWidget.h"
#include "design/DesignToolSmallWidget.h"
#include "design/ExtractFramelessWidget.h"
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
#include "MineProgressDialog.h"
#include "cases/SchemeExportSTLDialog.h"
#include "cases/SchemeExportTypeDialog.h"
#include "cases/SchemeExportVideoDialog.h"
#include "cases/SchemeManagementDialog.h"
#include "cases/SchemeSelectionDialog.h"
#include "cases/SchemeToolWidget.h"
#include "net/NetPanelHost.h"
#include "widgets/DataSyncProgressDialog.h"
#include "wizard/AutoMarkFDIWidget.h"
#include "wizard/CutToothWidget.h"
#include "wizard/FinishSplittingToothWidget.h"
#include "wizard/GenerateToothRootWidget.h"
#include "wizard/ManualMarkFDIWidget.h"
#include "wizard/MoveToothWidget.h"
#include "wizard/NavigateWidget.h"
#include "wizard/TrimModelToolbarWidget.h"

namespace {

void OpenBlock(FunctionBlockManager* manager, FunctionBlockType type) {
  if (AbstractFunctionBlock* block = manager->GetFunctionBlock(type)) block->OpenFunctionBlock();
}

// A new case whose scan file is there but gave no jaw (not a mesh, too small
// to be a jaw, or nothing left after the repair) opens without that jaw, and
// one whose scan was in pieces keeps only the largest; the user is told which
// jaw and how much was dropped, since the library only logs it.
QString ScanImportText(const QString& folder, ArchType existing, const MouthObject& mouth) {
  struct Jaw {
    ArchType arch;
    const char* file;
    const char* english;
    const char* chinese;
    const char* englishPieces;
    const char* chinesePieces;
  };
  const Jaw jaws[] = {
      {kUpperArch, "s0.stl", "The scan of the upper jaw (s0.stl) cannot be read; the case opens without the upper jaw.",
       "上颌扫描文件（s0.stl）无法读取，病例打开时不含上颌。",
       "The scan of the upper jaw (s0.stl) is in several pieces; only the largest is kept, %1 % of the scan was "
       "dropped.",
       "上颌扫描文件（s0.stl）由多个部分组成，仅保留最大的部分，舍弃了扫描的 %1 %。"},
      {kLowerArch, "x0.stl", "The scan of the lower jaw (x0.stl) cannot be read; the case opens without the lower jaw.",
       "下颌扫描文件（x0.stl）无法读取，病例打开时不含下颌。",
       "The scan of the lower jaw (x0.stl) is in several pieces; only the largest is kept, %1 % of the scan was "
       "dropped.",
       "下颌扫描文件（x0.stl）由多个部分组成，仅保留最大的部分，舍弃了扫描的 %1 %。"}};
  QStringList lines;
  for (const Jaw& jaw : jaws) {
    const bool present = existing == jaw.arch || existing == kBothArch;
    if (!present) {
      if (QFileInfo(folder + jaw.file).isFile()) lines << WorkbenchText(jaw.english, jaw.chinese);
      continue;
    }
    const double kept = mouth.GetScanKeptShare(jaw.arch);
    if (kept < molvra::scan::kKeptShareToReport) {
      const int dropped = std::clamp(static_cast<int>(std::lround((1.0 - kept) * 100.0)), 1, 99);
      lines << WorkbenchText(jaw.englishPieces, jaw.chinesePieces).arg(dropped);
    }
  }
  return lines.join('\n');
}

}  // namespace

void MainWindow::EnterCaseDividing(QString casePath) {
  mWizardHost->PatientInfoSmall()->UpdatePatientInfo();
  mWizardHost->PatientInfo()->UpdatePatientInfo();
  mWizardHost->PatientInfoSmall()->show();
  RequestCaseDetail();
  RequestCaseMarkup();
  if (casePath.isEmpty()) return;

  const QString folder = casePath + "/";
  // The library takes its paths in the local 8-bit code page: GB2312 on the
  // Windows systems the program targets, the locale's encoding elsewhere.
#ifdef _WIN32
  QTextCodec* codec = QTextCodec::codecForName("GB2312");
  const QByteArray workPath = codec ? codec->fromUnicode(folder) : folder.toLocal8Bit();
#else
  const QByteArray workPath = folder.toLocal8Bit();
#endif
  const int slash = casePath.lastIndexOf('/');
  const QString caseId = slash < 0 ? casePath : casePath.mid(slash + 1);
  qInfo().noquote() << "casePath:" << workPath.constData();
  bool found = false;
  // The meshes' background reductions wait until the case is drawn: entry
  // sets up and draws the case on every core.
  const KeptReductionHold laterReductions;
  mAfterFirstFrame->Begin();
  // Entry's steps each render the view; only the last picture is seen, so
  // the view is drawn once, when the case is in.
  auto oneRender = std::make_optional<RenderDeferral>(mRenderWindowManager.get());
  if (!LoadCase(workPath.toStdString(), caseId.toStdString(), found)) {
    oneRender.reset();
    // The case file is there but unreadable: nothing is entered, and the file
    // stays as it is for the user or the server to replace.
    ShowWorkbenchMessage(WorkbenchText("note", "提示"),
                         WorkbenchText("The case file of this case cannot be read; the case is not opened.",
                                       "该病例的病例文件无法读取，病例未打开。"),
                         false);
    return;
  }
  const RefetchInfo refetch = CurrentCaseStore::GetInstance().GetRefetchInfo();
  mMolvraData->SetPatientNameAcronym(refetch.patientNamePy.toStdString());
  mMolvraData->SetNumberOfCaseDesigns(refetch.refetchCount + 1);
  mMolvraData->SetCaseAliasId(CurrentCaseStore::GetInstance().GetCaseAliasId().toStdString());
  mMolvraData->SetLanguageType(LangaugeManager::GetInstance().GetLanguage());

  if (found)
    EnterDesignedCase();
  else
    EnterNewCase();

  if (auto* viewpoint =
          dynamic_cast<ViewpointControlFB*>(mFunctionBlockManager->GetFunctionBlock(FB_VIEWPOINT_CONTROL)))
    viewpoint->DisplayFrontViewpoint();
  mFunctionBlockManager->OnArchVisible(mMolvraData->GetExistArch());
  mRenderWindowManager->Render();
  oneRender.reset();
  LeaveForTheFirstFrame();
  UndoAndRedoWidget* undoRedo = mWizardHost->UndoRedo();
  PanelHostContext::Place(undoRedo, width() - undoRedo->width() - 20, 20);
  if (mShowSchemeListOnEnter) mCasesHost->ShowSchemeListWidget();
  if (!found) {
    const QString note = ScanImportText(folder, mMolvraData->GetExistArch(), *mMolvraData->GetMouthObject());
    if (!note.isEmpty()) ShowWorkbenchMessage(WorkbenchText("note", "提示"), note, false);
  }
}

// A case with saved design data opens in the design work, at its last view.
void MainWindow::EnterDesignedCase() {
  // The key-point pictures (a draw and a file per crown) feed only the
  // key-point run, whose points nobody sees until asked for: they wait for
  // the case's first frame.
  WithBlock<AIProcessFB>(mFunctionBlockManager, FB_AI_PROCESS, [](AIProcessFB& b) { b.SetKeyPointRunDeferred(true); });
  OpenBlock(mFunctionBlockManager, FB_AI_PROCESS);
  WithBlock<AIProcessFB>(mFunctionBlockManager, FB_AI_PROCESS, [](AIProcessFB& b) { b.SetKeyPointRunDeferred(false); });
  mFunctionBlockManager->SetOperateStep(16);
  mFunctionBlockManager->InitFunctionBlockAfterLoadData();
  mMolvraData->RepairToothRoot();
  OpenBlock(mFunctionBlockManager, FB_MOVE_TOOTH);
  WithBlock<AddSproutHatFB>(mFunctionBlockManager, FB_ADD_SPROUT_HAT,
                            [](AddSproutHatFB& b) { b.ShowSproutWhenLoadData(); });
  mHostContext.SetChecked(8, true);
  OpenBlock(mFunctionBlockManager, FB_GINGIVA);
  mWizardHost->UndoRedo()->SetInitializeButtonVisible(true);
  StateViewManager::GetInstance()->SetCurrentStateView(14);
  {
    ToothShader toothShader(mRenderWindowManager.get(), mMolvraData.get());
    toothShader.ApplyToMainWindow();
    toothShader.ApplyToSubWindow();
    GingivaShader gingivaShader(mRenderWindowManager.get(), mMolvraData.get());
    gingivaShader.ApplyTextureShader();
  }
  WithBlock<MoveToothFB>(mFunctionBlockManager, FB_MOVE_TOOTH, [](MoveToothFB& b) { b.SetImplantTeethColor(); });
  OpenBlock(mFunctionBlockManager, FB_TOOTH_NUMBER);
  OpenBlock(mFunctionBlockManager, FB_CALCULATION);
  WithBlock<StateCompareFB>(mFunctionBlockManager, FB_STATE_COMPARE, [](StateCompareFB& b) { b.SetArchTrans(); });
}

// What entry left waiting runs once the case is on the screen; a close of
// the case before then drops it here, and the block's close runs it.
void MainWindow::LeaveForTheFirstFrame() {
  auto* ai = dynamic_cast<AIProcessFB*>(mFunctionBlockManager->GetFunctionBlock(FB_AI_PROCESS));
  if (!ai || !ai->HasPendingKeyPointRun()) return;
  mAfterFirstFrame->Give([this] {
    WithBlock<AIProcessFB>(mFunctionBlockManager, FB_AI_PROCESS, [](AIProcessFB& b) { b.StartPendingKeyPointRun(); });
  });
}

// A new case starts the wizard at its first step.
void MainWindow::EnterNewCase() {
  mFunctionBlockManager->SetOperateStep(1);
  mFunctionBlockManager->InitFunctionBlockAfterLoadData();
  OpenBlock(mFunctionBlockManager, FB_ORIENTATION);
  mWizardHost->UndoRedo()->SetInitializeButtonVisible(false);
  StateViewManager::GetInstance()->SetCurrentStateView(1);
}

// The model reads the case from its work path and case id, so they are set
// for the load; a case file that cannot be read puts the previous ones back,
// so that nothing (a later "synchronize" above all) works on the refused
// case's folder.
bool MainWindow::LoadCase(const std::string& workPath, const std::string& caseId, bool& found) {
  const std::string previousPath = mMolvraData->GetWorkPath(false);
  const std::string previousId = mMolvraData->GetCaseId();
  mMolvraData->SetWorkPath(workPath);
  mMolvraData->SetCaseId(caseId);
  found = mMolvraData->LoadData();
  if (mMolvraData->GetLoadStatus() != CaseLoadStatus::CaseFileBroken) return true;
  mMolvraData->SetWorkPath(previousPath);
  mMolvraData->SetCaseId(previousId);
  return false;
}

void MainWindow::OpenCaseDataFolder(const bool& on) {
  if (!on) return;
  // GetCaseFolder refuses ids that could leave the work folder.
  const QString folder = IniSetting::GetCaseFolder(CurrentCaseStore::GetInstance().GetCaseId());
  if (!folder.isEmpty()) {
    qInfo().noquote() << QString("MSG#MainWindow::DataFolderOpened#Open current case foloder:%1").arg(folder);
    // "file:" + "/" + folder is right only for drive-letter paths; a local
    // file URL is right everywhere.
    OpenFolderUrl(QUrl::fromLocalFile(folder));
  }
  mHostContext.SetChecked(33, false);
}

QByteArray MainWindow::RequestCaseRecord(const char* endpoint, const char* what) {
  const QString path = ServerApi::WithCaseId(endpoint, CurrentCaseStore::GetInstance().GetCaseId());
  qInfo().noquote() << QString("request casedetail url:%1").arg(path);
  auto* front = NetworkRequestFrame::GetInstance();
  if (front->Request(path, REQUEST_GET)) return front->GetReplyData();
  qWarning().noquote() << QString("%1 request failed: %2").arg(what, front->GetErrorMessage());
  return QByteArray();
}

// The records of the previous case are emptied first: a failed request must
// not leave another patient's initials or design count on this case (they
// are embossed on its print models).
void MainWindow::RequestCaseDetail() {
  CurrentCaseStore::GetInstance().SetCaseDetail(CaseDetail());
  const QByteArray reply = RequestCaseRecord(ServerApi::kCaseDetail, "case detail");
  if (!reply.isEmpty()) CurrentCaseStore::GetInstance().SetCaseDetail(GenerateJson::ParsePatientInfo(reply));
}

void MainWindow::RequestCaseMarkup() {
  CurrentCaseStore::GetInstance().SetRefetchInfo(RefetchInfo());
  const QByteArray reply = RequestCaseRecord(ServerApi::kCaseMarkup, "case markup");
  if (!reply.isEmpty()) CurrentCaseStore::GetInstance().SetRefetchInfo(GenerateJson::ParseCaseMarkup(reply));
}

void MainWindow::OpenSubWidgetOnEnter(SubWidget subWidget) {
  if (subWidget == SUB_WIDGET_SCHEME_LIST) mShowSchemeListOnEnter = true;
}

// The parentless windows a case leaves behind, in the order they are hidden.
QList<QWidget*> MainWindow::LeavingWindows() const {
  DesignPanelHost& design = *mDesignHost;
  CasesPanelHost& cases = *mCasesHost;
  return {design.Extraction(),
          design.Bolton(),
          design.MovementTable(),
          design.ToothWidth(),
          design.AdjustCoordinateSystem(),
          cases.SchemeManagement(),
          cases.SchemeSelection(),
          cases.Busy(),
          mNetHost->SyncProgress(),
          cases.ExportType(),
          cases.ExportStl(),
          cases.ExportVideo()};
}

// The panels on the view a case leaves behind, in the order they are hidden.
// The viewpoint strip, the undo bar and the trimming panels stay as they are.
QList<QWidget*> MainWindow::LeavingPanels() const {
  WizardPanelHost& wizard = *mWizardHost;
  DesignPanelHost& design = *mDesignHost;
  QList<QWidget*> panels{
      design.AdjustAxis(),    design.Demonstration(),    wizard.TrimToolbar(),       wizard.AutoMarkFdi(),
      wizard.ManualMarkFdi(), wizard.CutTooth(),         wizard.GenerateToothRoot(), wizard.FinishSplitting(),
      wizard.Navigate(),      wizard.PatientInfoSmall(), wizard.MoveTooth(),         design.EruptionCaps(),
      design.JawJump(),       design.DesignToolSmall(),  design.TreatmentPlay(),     design.AdjustFacc(),
      design.TreatmentStep(), design.ViewerToolSmall(),  design.ViewerToolBig(),     design.SaveTarget(),
      design.DesignToolBig(), design.Attachment(),       design.Overlay(),           design.AiAlign()};
  panels += design.AiAlignSubPanels();
  panels += {design.Section(), mCasesHost->SchemeTool()};
  return panels;
}

// Back to the case list: the workbench is emptied for the next case, which
// must find no palette, window or block of this one.
void MainWindow::clearMainwindowEvent() {
  mAfterFirstFrame->Drop();
  mNetHost->CaseClosed();
  mCasesHost->AbandonVideoRecording();
  mActionManager->UncheckAll();
  StepDisplayFramelessWidget::GetInstance()->close();
  for (QWidget* window : LeavingWindows())
    if (window) window->hide();
  mWizardHost->PatientInfo()->CloseSubWindows();
  mWizardHost->PatientInfo()->hide();
  for (QWidget* panel : LeavingPanels()) {
    if (!panel) continue;
    if (panel == mWizardHost->TrimToolbar()) mWizardHost->TrimToolbar()->ShowTrimModelToolbarCurrentWidget(false);
    if (panel == mDesignHost->TreatmentPlay()) mDesignHost->TreatmentPlay()->ShowAllArchesAndReset();
    panel->hide();
  }
  mCasesHost->ClearSchemeList();
  mRenderWindowManager->CloseCaseData();
  mFunctionBlockManager->CloseCaseData();
  mShowSchemeListOnEnter = false;
  // Windows hidden for a recording belong to the case that is gone.
  mHiddenSubWindows.clear();
}

// The frame's close button: the case goes first, then every window that is
// still up.
void MainWindow::closeMainwindowEvent() {
  mAfterFirstFrame->Drop();
  mNetHost->CaseClosed();
  mRenderWindowManager->CloseCaseData();
  mFunctionBlockManager->CloseCaseData();
  PatientInfoWidget* patientInfo = mWizardHost->PatientInfo();
  for (QWidget* window : ParentlessWindows() + LeavingPanels()) {
    if (window && window != patientInfo && window->isVisible()) window->close();
  }
  patientInfo->CloseSubWindows();
  patientInfo->close();
  for (QWidget* window : std::initializer_list<QWidget*>{StepDisplayFramelessWidget::GetInstance(),
                                                         ToothMoveFramelessWindow::GetInstance(),
                                                         mCasesHost->Submission(), mCasesHost->SchemeList()}) {
    if (window && window->isVisible()) window->close();
  }
}
