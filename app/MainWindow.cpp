/*
 * Builds the workbench window around a VTK view and routes its events to the function blocks, the
 * panel hosts and the case server. The constructor creates the view, the render manager, the case
 * model and the panels before it binds or connects anything, and the destructor takes them down
 * while the blocks live on. Action toggles reach a handler through a map keyed by action id, key
 * events go straight to the block manager, and block notifications arrive in Update. Around a
 * recording, one slot hides the visible floating windows and its counterpart brings back just
 * those.
 */
#include "MainWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>

#include <vtkCommand.h>
#include <vtkEventQtSlotConnect.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include "ActionManager.h"
#include "AfterFirstFrame.h"
#include "BlockCall.h"
#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "VTKOpenGLWidget.h"
#include "WorkbenchMessageBox.h"
#include "cases/CasesPanelHost.h"
#include "cases/SchemeListFramelessWidget.h"
#include "cases/SchemeManagementDialog.h"
#include "cases/SchemeSelectionDialog.h"
#include "cases/SchemeToolWidget.h"
#include "BlockCall.h"
#include "IniSetting.h"
#include "anatomy/GingivaFB.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/RenderWindowManager.h"
#include "design/AttachmentWidget.h"
#include "design/BoltonFramelessWidget.h"
#include "design/DesignPanelHost.h"
#include "design/DesignToolBigWidget.h"
#include "design/DesignToolSmallWidget.h"
#include "design/JawJumpWidget.h"
#include "design/MovementAmountFramelessWidget.h"
#include "design/SaveTargetFramelessWidget.h"
#include "design/StepDisplayFramelessWidget.h"
#include "design/TeethCuteHatWidget.h"
#include "design/ToothWidthFramelessWidget.h"
#include "design/TreatmentStepWidget.h"
#include "design/ViewerToolBigWidget.h"
#include "design/ViewerToolSmallWidget.h"
#include "net/GenerateJson.h"
#include "arch/TeethProfileFB.h"
#include "plan/TreatmentPlanFB.h"
#include "prepare/RepairModelFB.h"
#include "prepare/SplitTeethFB.h"
#include "net/NetPanelHost.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "widgets/ScaleFactor.h"
#include "wizard/MoveToothWidget.h"
#include "wizard/StateViewManager.h"
#include "wizard/UndoAndRedoWidget.h"
#include "wizard/ViewpointControlWidget.h"
#include "wizard/WizardPanelHost.h"

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), Observer() {
  CreateCoreObjects();
  // Several panels look up blocks or singletons in their own constructors,
  // and every connection below assumes all objects exist: everything is
  // created first, in this order.
  CreatePanels();
  // The remaining order matters too: InitActionHandlers fills the map before InitConnections lets
  // ToggleAction search it, and InitState reads the scale factor that the last line hands to the
  // blocks.
  InitState();
  SetupForm();
  HandCoreObjectsToBlocks();
  InitPanels();
  NameSubWindows();
  BindView();
  InitActionHandlers();
  InitConnections();
  mFunctionBlockManager->SetScreenScaleFactor(mScaleFactor);
}

// Panels on the view go with it; each host deletes its parentless windows.
// The blocks and the manager outlive the window, so it leaves the blocks it
// observes and hands the manager null before the case model and the render
// window manager go.
MainWindow::~MainWindow() {
  // FB_SET_IPR is listed although HandCoreObjectsToBlocks registers just the other two: OnIprTool
  // adds the window to that block when the tool opens. A block left with this pointer would call
  // Update on a destroyed window at its next notification.
  for (FunctionBlockType type : {FB_VIRTUAL_ROOT, FB_SET_IPR, FB_SPLIT_TEETH})
    if (AbstractFunctionBlock* block = mFunctionBlockManager->GetFunctionBlock(type)) block->RemoveObserver(this);
  // Reset by hand because the members would otherwise go in reverse order of declaration (net,
  // cases, design, wizard) and only after the body, when the manager has already lost the case
  // model.
  mDesignHost.reset();
  mCasesHost.reset();
  mNetHost.reset();
  mWizardHost.reset();
  // The step display is a top-level window of its own; it goes with this one.
  StepDisplayFramelessWidget::DestroyInstance();
  mFunctionBlockManager->SetMolvraData(nullptr);
  mFunctionBlockManager->SetRenderWindowManager(nullptr);
}

// The view, the render-window manager and the case model; the manager is
// the process's.
void MainWindow::CreateCoreObjects() {
  // Has no parent until InitPanels makes it the central widget; from then on the window owns it.
  mVTKOpenGLWidget = new VTKOpenGLWidget(nullptr);
  mRenderWindowManager = std::make_shared<RenderWindowManager>();
  mMolvraData = std::make_shared<MolvraData>();
  mFunctionBlockManager = FunctionBlockManager::GetInstance();
  mHostContext.window = this;
  mHostContext.workbench = this;
  mHostContext.view = mVTKOpenGLWidget;
  mHostContext.render = mRenderWindowManager;
  mHostContext.data = mMolvraData;
  mHostContext.blocks = mFunctionBlockManager;
  mHostContext.observer = this;
}

// The hosts create their panels step by step, interleaved, so that every
// panel, dialog and singleton comes into being in the workbench's order.
void MainWindow::CreatePanels() {
  mWizardHost = std::make_unique<WizardPanelHost>(mHostContext);
  mDesignHost = std::make_unique<DesignPanelHost>(mHostContext);
  mCasesHost = std::make_unique<CasesPanelHost>(mHostContext);
  mNetHost = std::make_unique<NetPanelHost>(mHostContext);
  // The host pointers go in once all four hosts exist, so no host can reach a sibling through the
  // context in its own constructor.
  mHostContext.wizard = mWizardHost.get();
  mHostContext.design = mDesignHost.get();
  mHostContext.cases = mCasesHost.get();
  mHostContext.net = mNetHost.get();

  mWizardHost->CreateViewpointPanels();
  mDesignHost->CreateAxisPanels();
  mWizardHost->CreatePanels();
  mDesignHost->CreateBiteAndCapPanels();
  mNetHost->TakeAiProcess();
  mDesignHost->CreateToolPanels();
  // Taken between the steps: the context's actions pointer is set for CreateFloatingPanels and
  // what follows, not for the steps above.
  mActionManager = ActionManager::GetInstance();
  mHostContext.actions = mActionManager;
  mDesignHost->CreateFloatingPanels();
  mCasesHost->CreatePlanWindows();
  mNetHost->CreateProgressDialog();
  mCasesHost->CreateExportDialogs();
  mNetHost->CreateDataSync();
  mCasesHost->CreateSubmissionWindows();
}

void MainWindow::InitState() {
  mScaleFactor = GetScaleFactor();
  mShowSchemeListOnEnter = false;
  mHiddenSubWindows.clear();
}

void MainWindow::SetupForm() {
  if (objectName().isEmpty()) setObjectName("MainWindow");
  resize(800, 600);
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName("menubar");
  setMenuBar(menuBar_);
  // A placeholder that fills the central area until InitPanels puts the view there.
  formCentral_ = new QWidget(this);
  formCentral_->setObjectName("centralwidget");
  setCentralWidget(formCentral_);
  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName("statusbar");
  setStatusBar(statusBar_);
  setWindowTitle(QCoreApplication::translate("MainWindow", "MainWindow"));
  QMetaObject::connectSlotsByName(this);
}

// Both pointers pass on to every registered block.
void MainWindow::HandCoreObjectsToBlocks() {
  // The blocks get raw pointers to objects held here by shared pointers, which is why the
  // destructor sets both to null again.
  mFunctionBlockManager->SetRenderWindowManager(mRenderWindowManager.get());
  mFunctionBlockManager->SetMolvraData(mMolvraData.get());
  // The trimming step's buttons follow the language the shell keeps.
  const std::string languageFile = IniSetting::GetLanguageFilePath().toStdString();
  WithBlock<RepairModelFB>(mFunctionBlockManager, FB_REPAIR_MODEL,
                           [&](RepairModelFB& b) { b.SetLanguageFilePath(languageFile); });
  WithBlock<TeethProfileFB>(mFunctionBlockManager, FB_TEETH_PROFILE,
                            [&](TeethProfileFB& b) { b.SetLanguageFilePath(languageFile); });
  // The case folder is synchronised: gum debug files only on a developer's machine.
  WithBlock<GingivaFB>(mFunctionBlockManager, FB_GINGIVA,
                       [](GingivaFB& block) { block.SetDebugOutputEnabled(IniSetting::GetDeveloperDebugOutput()); });
  WithBlock<SplitTeethFB>(mFunctionBlockManager, FB_SPLIT_TEETH, [](SplitTeethFB& block) {
    block.SetSegmenterDebugOutput(IniSetting::GetDeveloperDebugOutput());
  });
  // The root block, closed by Ctrl+R in design, reports a failed save of the
  // tooth meshes in a box; the segmentation block the teeth whose gum stayed open.
  for (FunctionBlockType type : {FB_VIRTUAL_ROOT, FB_SPLIT_TEETH})
    if (AbstractFunctionBlock* block = mFunctionBlockManager->GetFunctionBlock(type)) block->AddObserver(this);
}

void MainWindow::InitPanels() {
  statusBar_->hide();
  mWizardHost->InitViewpointConnections();
  mDesignHost->InitAxisConnections();
  mWizardHost->InitPanels();
  mDesignHost->InitPanels();
  // Reparents the view, and every panel on it, under this window.
  setCentralWidget(mVTKOpenGLWidget);
  // setCentralWidget schedules the former central widget for deletion, so the pointer must not be
  // kept beyond this step.
  formCentral_ = nullptr;
}

// The names the floating windows are known by.
void MainWindow::NameSubWindows() {
  mDesignHost->Bolton()->setObjectName("mBoltonFramelessWidget");
  mDesignHost->MovementTable()->setObjectName("mMovementAmountFramelessWidget");
  mDesignHost->ToothWidth()->setObjectName("mToothWidthFramelessWidget");
  mWizardHost->MoveTooth()->setObjectName("mMoveToothWidget");
  mDesignHost->EruptionCaps()->setObjectName("mTeethCuteHatWidget");
  mDesignHost->JawJump()->setObjectName("mJawJumpWidget");
  mDesignHost->TreatmentStep()->setObjectName("mTreatmentStepWidget");
  mDesignHost->SaveTarget()->setObjectName("mSaveTargetFramelessWidget");
  mDesignHost->Attachment()->setObjectName("mAttachmentWidget");
  mCasesHost->SchemeList()->setObjectName("mSchemeListWidget");
}

// Binds the view to the render-window manager and carries its key events
// to the blocks.
void MainWindow::BindView() {
  mRenderWindowManager->Init(mVTKOpenGLWidget->renderWindow());
  mAfterFirstFrame = std::make_unique<AfterFirstFrame>(mVTKOpenGLWidget, mVTKOpenGLWidget->renderWindow());
  mVTKOpenGLWidget->setEnableHiDPI(true);
  mEventQtSlotConnect = vtkSmartPointer<vtkEventQtSlotConnect>::New();
  vtkRenderWindowInteractor* interactor = mVTKOpenGLWidget->renderWindow()->GetInteractor();
  // SLOT texts are matched at run time, so the slot signatures in the header must stay as written
  // here; a mismatch compiles but delivers no key events.
  mEventQtSlotConnect->Connect(interactor, vtkCommand::KeyPressEvent, this,
                               SLOT(KeyPress(vtkObject*, unsigned long, void*, void*)), nullptr, 0.0,
                               Qt::AutoConnection);
  mEventQtSlotConnect->Connect(interactor, vtkCommand::KeyReleaseEvent, this,
                               SLOT(KeyRelease(vtkObject*, unsigned long, void*, void*)), nullptr, 0.0,
                               Qt::AutoConnection);
}

void MainWindow::InitActionHandlers() {
  // The hosts enter their handlers under action ids. Id 33 is assigned last, so it would replace
  // an entry a host had made under the same id.
  mDesignHost->AddActionHandlers(mActionHandlers);
  mNetHost->AddActionHandlers(mActionHandlers);
  mActionHandlers[33] = [this](bool on) { OpenCaseDataFolder(on); };
}

// The plan windows, the dialogs, the tools, the AI alignment panels and the
// data sync, in this order.
void MainWindow::InitConnections() {
  mCasesHost->InitSchemeManagementConnections();
  mCasesHost->InitSelectionConnections();
  mCasesHost->InitDialogConnections();
  InitToolConnections();
  mDesignHost->InitAiAlignConnections();
  mNetHost->InitDataSyncConnections();
}

void MainWindow::InitToolConnections() {
  connect(StateViewManager::GetInstance(), &StateViewManager::UpdateMainWindowCenterWidgetTitle, this,
          &MainWindow::UpdateMainWindowCenterWidgetTitle);
  mDesignHost->InitToolConnections();
  // Qt runs the slots of one signal in the order they were connected, so moving this line changes
  // who acts first if a host listens to ToggleAction as well.
  connect(mActionManager, &ActionManager::ToggleAction, this, &MainWindow::ToggleAction);
  mCasesHost->InitToolConnections();
}

// The wizard host contributes nothing here; callers get the design, cases and net windows in that
// order.
QList<QWidget*> MainWindow::ParentlessWindows() const {
  return mDesignHost->Windows() + mCasesHost->Windows() + mNetHost->Windows();
}

// ---------------------------------------------------------------- routing

void MainWindow::MousePress(vtkObject*, unsigned long, void*, void*) {}
void MainWindow::MouseRelease(vtkObject*, unsigned long, void*, void*) {}
void MainWindow::KeyPress(vtkObject*, unsigned long, void*, void*) { mFunctionBlockManager->KeyPress(); }
void MainWindow::KeyRelease(vtkObject*, unsigned long, void*, void*) { mFunctionBlockManager->KeyRelease(); }

// Finds the handler by comparing the action behind each registered id with the one that toggled,
// from the lowest id up, and runs the first match. An action with no handler falls through without
// effect.
void MainWindow::ToggleAction(QAction* action, bool checked) {
  for (const auto& entry : mActionHandlers) {
    if (mActionManager->GetAction(entry.first) == action) {
      entry.second(checked);
      return;
    }
  }
}

void MainWindow::UpdateMainWindowCenterWidgetTitle() {
  if (AbstractStateView* view = StateViewManager::GetInstance()->GetCurrentStateView())
    emit SeTextRowAndColumn(view->GetTitleRow(), view->GetTitleColumn());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  const QSize size = event->size();
  for (const PanelHostPlaces& places :
       {mWizardHost->PanelPlaces(), mDesignHost->PanelPlaces(), mCasesHost->PanelPlaces()}) {
    // The places are asked for anew at each resize; the net host takes no part.
    for (const PanelHostPlace& place : places) {
      const QPoint at = place.In(size);
      PanelHostContext::Place(place.panel, at.x(), at.y());
    }
  }
  // The blocks learn the new size before the base class handles the event, and Render comes last
  // so that the frame is drawn after both.
  mFunctionBlockManager->OnResizeEvent(size.width(), size.height());
  QMainWindow::resizeEvent(event);
  mFunctionBlockManager->Render();
}

// ---------------------------------------------------------------- floating windows

QList<QWidget*> MainWindow::RecordingHiddenWindows() const {
  DesignPanelHost& design = *mDesignHost;
  CasesPanelHost& cases = *mCasesHost;
  // The order of this list is the order of hiding and of showing again. A null entry is allowed,
  // as onSubWidgetHide skips it.
  return {StepDisplayFramelessWidget::GetInstance(),
          design.Bolton(),
          design.MovementTable(),
          design.ToothWidth(),
          cases.SchemeManagement(),
          cases.SchemeSelection(),
          mWizardHost->MoveTooth(),
          design.EruptionCaps(),
          design.JawJump(),
          design.DesignToolSmall(),
          design.TreatmentStep(),
          design.ViewerToolSmall(),
          design.ViewerToolBig(),
          design.SaveTarget(),
          design.DesignToolBig(),
          design.Attachment(),
          cases.SchemeTool(),
          cases.SchemeList(),
          mWizardHost->UndoRedo(),
          mWizardHost->Viewpoint()};
}

void MainWindow::onSubWidgetHide() {
  mHiddenSubWindows.clear();
  for (QWidget* window : RecordingHiddenWindows()) {
    // Windows that are visible now are recorded, so one the user had closed stays closed
    // afterwards. isVisible is also false for a panel whose parent is hidden. Pair each call with
    // onSubWidgetVisible: a second call in between empties the list and finds the earlier windows
    // already hidden, so they would not return.
    if (window && window->isVisible()) {
      mHiddenSubWindows.append(window);
      window->hide();
    }
  }
}

// A QPointer turns null when its window is deleted, so a window destroyed during the recording is
// skipped. Clearing the list makes a second call show nothing.
void MainWindow::onSubWidgetVisible() {
  for (const QPointer<QWidget>& window : mHiddenSubWindows)
    if (window) window->show();
  mHiddenSubWindows.clear();
}

// ---------------------------------------------------------------- notifications

void MainWindow::Update(const SubjectContent& content, void* payload) {
  // The payload of SC_MESSAGE_BOX must be a MessageBoxInfo, since the cast is unchecked; the
  // segmentation notice uses none. Other contents are ignored.
  if (content == SC_MESSAGE_BOX) {
    if (!payload) return;
    // Message 16: the plan, IPR and root blocks send a MessageBoxInfo.
    const auto* message = static_cast<const MessageBoxInfo*>(payload);
    ShowWorkbenchMessage(QCoreApplication::translate("MainWindow", message->title.c_str()),
                         QCoreApplication::translate("MainWindow", message->text.c_str()), false);
    return;
  }
  if (content != SC_SEGMENTATION_FINISHED) return;
  auto* front = NetworkRequestFrame::GetInstance();
  const QString path = ServerApi::WithCaseId(ServerApi::kCaseStatus, CurrentCaseStore::GetInstance().GetCaseId());
  // A failed request shows its error and stops, so nothing is uploaded while the status is
  // unknown.
  if (!front->Request(path, REQUEST_GET)) {
    ShowWorkbenchMessage(WorkbenchText("note", "提示"), front->GetErrorMessage(), false);
    return;
  }
  // The bound is inclusive: status 15 still uploads, 16 asks the user whether to leave the case.
  // toInt yields 0 for a value that does not convert to a number, which takes the upload branch.
  const int status = GenerateJson::ParseDataVariant(front->GetReplyData()).toInt();
  if (status <= 15) {
    UploadCaseFiles();
    return;
  }
  const int answer = ShowWorkbenchMessage(
      WorkbenchText("note", "提示"),
      WorkbenchText(
          "The case has been completed and uploaded to the server, the current operation is illegal, do you want to "
          "exit the case?",
          "该病例已经完成了分牙并上传至服务器，当前操作为非法操作，要退出病例吗"),
      true);
  // Leaving is left to whoever is connected to the signal; with another answer the case stays open
  // and nothing is uploaded.
  if (answer == 1) emit triggerOnBackuptoCaselist();
}

void MainWindow::UploadCaseFiles() { mNetHost->UploadCaseFiles(); }
