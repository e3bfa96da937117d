#include "MainWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDesktopServices>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QUrl>

#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkEventQtSlotConnect.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include "ActionManager.h"
#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "LibraryBlockCalls.h"
#include "MineProgressDialog.h"
#include "SharedHelpers.h"
#include "SmallSharedWidgets.h"
#include "VTKOpenGLWidget.h"
#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/RenderWindowManager.h"
#include "core/ViewpointControlFB.h"
#include "net/AIProcess.h"
#include "net/DataSync.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "widgets/DataSyncProgressDialog.h"
#include "widgets/ScaleFactor.h"
#include "wizard/StateViewManager.h"
// panels
#include "cases/SchemeExportSTLDialog.h"
#include "cases/SchemeExportTypeDialog.h"
#include "cases/SchemeExportVideoDialog.h"
#include "cases/SchemeListFramelessWidget.h"
#include "cases/SchemeManagementDialog.h"
#include "cases/SchemeSelectionDialog.h"
#include "cases/SchemeToolWidget.h"
#include "cases/SubmitSchemeFramelessWidget.h"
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
#include "wizard/RemoveAttachWidget.h"
#include "wizard/RemoveBracketWidget.h"
#include "wizard/TrimModelToolbarWidget.h"
#include "wizard/TrimModelWidget.h"
#include "wizard/UndoAndRedoWidget.h"
#include "wizard/ViewpointControlWidget.h"

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), Observer() {
  // 3-5: the view, the render-window manager and the case model.
  mVTKOpenGLWidget = new VTKOpenGLWidget(nullptr);
  mRenderWindowManager = std::make_shared<RenderWindowManager>();
  mMolvraData = std::make_shared<MolvraData>();
  mFunctionBlockManager = FunctionBlockManager::GetInstance();

  // 6: every panel and dialog; several look up blocks or singletons in their
  // own constructors, so the order is kept.
  QWidget* view = mVTKOpenGLWidget;
  mViewpointControlWidget = new ViewpointControlWidget(view);
  mPatientInfoWidget = new PatientInfoWidget(view);
  mAdjustCoordinateAxisWidget = new AdjustCoordinateAxisWidget(view);
  mAutoPlayIntro = new AutoPlayIntro(nullptr);
  mUndoAndRedoWidget = new UndoAndRedoWidget(view);
  mStateViewManager = StateViewManager::GetInstance();
  mBtnTemp = new QPushButton(view);
  mTrimModelToolbarWidget = new TrimModelToolbarWidget(view);
  mTrimModelWidget = new TrimModelWidget(view);
  mExclusiveWidgets = std::make_shared<QList<QWidget*>>();
  mGrindGumWidget = new GrindGumWidget(view);
  mFillHoleWidget = new FillHoleWidget(view);
  mRemoveBracketWidget = new RemoveBracketWidget(view);
  mRemoveAttachWidget = new RemoveAttachWidget(view);
  mAutoMarkFDIWidget = new AutoMarkFDIWidget(view);
  mManualMarkFDIWidget = new ManualMarkFDIWidget(view);
  mCutToothWidget = new CutToothWidget(view);
  mGenerateToothRootWidget = new GenerateToothRootWidget(view);
  mFinishSplittingToothWidget = new FinishSplittingToothWidget(view);
  mNavigateWidget = new NavigateWidget(view);
  mPatientInfoSmallWidget = new PatientInfoSmallWidget(view);
  mMoveToothWidget = new MoveToothWidget(view);
  mTeethCuteHatWidget = new TeethCuteHatWidget(view);
  mJawJumpWidget = new JawJumpWidget(view);
  mAIProcess = AIProcess::GetInstance();
  mDesignToolSmallWidget = new DesignToolSmallWidget(view);
  mTreatmentPlayWidget = new TreatmentPlayWidget(view);
  mAdjustFACCWidget = new AdjustFACCWidget(view);
  mTreatmentStepWidget = new TreatmentStepWidget(view);
  mViewerToolSmallWidget = new ViewerToolSmallWidget(view);
  mViewerToolBigWidget = new ViewerToolBigWidget(view);
  mSaveTargetFramelessWidget = new SaveTargetFramelessWidget(nullptr);
  mDesignToolBigWidget = new DesignToolBigWidget(view);
  mExtractFramelessWidget = QSharedPointer<ExtractFramelessWidget>(new ExtractFramelessWidget(nullptr));
  mActionManager = ActionManager::GetInstance();
  mBoltonFramelessWidget = new BoltonFramelessWidget(nullptr);
  mMovementAmountFramelessWidget = new MovementAmountFramelessWidget(nullptr);
  mToothWidthFramelessWidget = new ToothWidthFramelessWidget(nullptr);
  mAttachmentWidget = new AttachmentWidget(view);
  mOverlayWidget = new OverlayWidget(view);
  mNewAiAlignWidget = new NewAiAlignWidget(view);
  mAiDentalArchSettingWidget = new AiDentalArchSettingWidget(view);
  mAiDentalArchAdjustWidget = new AiDentalArchAdjustWidget(view);
  mCoveringPositionWidget = new CoveringPositionWidget(view);
  mIPRSettingWidget = new IPRSettingWidget(view);
  mIPROrGapValueSetting = new IPROrGapValueSetting(view);
  mAdjustCoordinateSystemFramelessWidget = new AdjustCoordinateSystemFramelessWidget(nullptr);
  mSectionWidget = new SectionWidget(view);
  mSchemeToolWidget = new SchemeToolWidget(view);
  mSchemeManagementDialog = new SchemeManagementDialog(nullptr);
  mSchemeSelectionDialog = new SchemeSelectionDialog(nullptr);
  mMineProgressDialog = new MineProgressDialog(nullptr);
  mDataSyncProgressDialog = new DataSyncProgressDialog(nullptr);
  mSchemeExportTypeDialog = new SchemeExportTypeDialog(nullptr);
  mSchemeExportSTLDialog = new SchemeExportSTLDialog(nullptr);
  mSchemeExportVideoDialog = new SchemeExportVideoDialog(nullptr);
  mDataSync = std::make_unique<DataSync>(nullptr);
  mSubmitSchemeFramelessWidget = new SubmitSchemeFramelessWidget(nullptr);
  mSchemeListFramelessWidget = new SchemeListFramelessWidget(nullptr);

  // 7-8
  mCurrentToothId = -1;
  mScaleFactor = GetScaleFactor();
  mCaseId.clear();
  mShowSchemeListOnEnter = false;
  mHiddenSubWindows.clear();
  mMovementArchType = kBothArch;
  mGingivaWasShown = true;
  SetupForm();
  mAttachmentVisible = mIprVisible = false;

  // 9-10
  mFunctionBlockManager->SetRenderWindowManager(mRenderWindowManager.get());
  mFunctionBlockManager->SetMolvraData(mMolvraData.get());
  InitPanels();

  // 11: the names the floating windows are known by.
  mBoltonFramelessWidget->setObjectName("mBoltonFramelessWidget");
  mMovementAmountFramelessWidget->setObjectName("mMovementAmountFramelessWidget");
  mToothWidthFramelessWidget->setObjectName("mToothWidthFramelessWidget");
  mMoveToothWidget->setObjectName("mMoveToothWidget");
  mTeethCuteHatWidget->setObjectName("mTeethCuteHatWidget");
  mJawJumpWidget->setObjectName("mJawJumpWidget");
  mTreatmentStepWidget->setObjectName("mTreatmentStepWidget");
  mSaveTargetFramelessWidget->setObjectName("mSaveTargetFramelessWidget");
  mAttachmentWidget->setObjectName("mAttachmentWidget");
  mSchemeListFramelessWidget->setObjectName("mSchemeListWidget");

  // 12-13: bind the view and carry its key events to the blocks.
  mRenderWindowManager->Init(mVTKOpenGLWidget->renderWindow());
  mVTKOpenGLWidget->setEnableHiDPI(true);
  mEventQtSlotConnect = vtkSmartPointer<vtkEventQtSlotConnect>::New();
  vtkRenderWindowInteractor* interactor = mVTKOpenGLWidget->renderWindow()->GetInteractor();
  mEventQtSlotConnect->Connect(interactor, vtkCommand::KeyPressEvent, this,
                               SLOT(KeyPress(vtkObject*, unsigned long, void*, void*)), nullptr, 0.0,
                               Qt::AutoConnection);
  mEventQtSlotConnect->Connect(interactor, vtkCommand::KeyReleaseEvent, this,
                               SLOT(KeyRelease(vtkObject*, unsigned long, void*, void*)), nullptr, 0.0,
                               Qt::AutoConnection);

  // 14-17
  InitActionHandlers();
  mSchemeToolWidget->hide();
  InitSchemeManagementConnections();
  mSchemeSelectionDialog->hide();
  connect(mSchemeSelectionDialog, &SchemeSelectionDialog::CreateDefaultScheme, mTreatmentPlayWidget,
          &TreatmentPlayWidget::CreateDefaultScheme);
  connect(mSchemeSelectionDialog, &SchemeSelectionDialog::AutoGenerateScheme, mTreatmentPlayWidget,
          &TreatmentPlayWidget::AutoGenerateScheme);
  InitDialogConnections();
  InitToolConnections();
  InitAiAlignConnections();

  // 18: the data sync, by signature text.
  connect(mDataSync.get(), SIGNAL(finishDataSync(DataSyncResult&, const int&, const int&)), this,
          SLOT(onDataSyncFinished(DataSyncResult&, const int&, const int&)));
  connect(mDataSync.get(), SIGNAL(refreshProgressBar()), this, SLOT(onProgressBarRefresh()), Qt::QueuedConnection);
  connect(mDataSync.get(), SIGNAL(setProgressBarMaxValue(int)), this, SLOT(onProgressBarMaxValueSet(int)));

  // 19
  mFunctionBlockManager->SetScreenScaleFactor(mScaleFactor);
}

// Panels on the view go with it; the parentless windows go here (the
// extraction window with its shared pointer). The blocks and the manager
// outlive the window, so it leaves the blocks it observes and hands the
// manager null before the case model and the render window manager go.
MainWindow::~MainWindow() {
  for (FunctionBlockType type : {FB_VIRTUAL_ROOT, FB_SET_IPR})
    if (AbstractFunctionBlock* block = mFunctionBlockManager->GetFunctionBlock(type)) block->RemoveObserver(this);
  for (QWidget* window : std::initializer_list<QWidget*>{
           mAutoPlayIntro, mSaveTargetFramelessWidget, mBoltonFramelessWidget, mMovementAmountFramelessWidget,
           mToothWidthFramelessWidget, mAdjustCoordinateSystemFramelessWidget, mSchemeManagementDialog,
           mSchemeSelectionDialog, mMineProgressDialog, mDataSyncProgressDialog, mSchemeExportTypeDialog,
           mSchemeExportSTLDialog, mSchemeExportVideoDialog, mSubmitSchemeFramelessWidget, mSchemeListFramelessWidget})
    delete window;
  mFunctionBlockManager->SetMolvraData(nullptr);
  mFunctionBlockManager->SetRenderWindowManager(nullptr);
}

void MainWindow::SetupForm() {
  if (objectName().isEmpty()) setObjectName("MainWindow");
  resize(800, 600);
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName("menubar");
  setMenuBar(menuBar_);
  formCentral_ = new QWidget(this);
  formCentral_->setObjectName("centralwidget");
  setCentralWidget(formCentral_);
  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName("statusbar");
  setStatusBar(statusBar_);
  setWindowTitle(QCoreApplication::translate("MainWindow", "MainWindow"));
  QMetaObject::connectSlotsByName(this);
}

void MainWindow::InitPanels() {
  statusBar_->hide();

  connect(mViewpointControlWidget, &ViewpointControlWidget::UpdateScreen, this, &MainWindow::UpdateScreen);
  connect(mStateViewManager, &StateViewManager::SetAllViewpointButtonEnabel, mViewpointControlWidget,
          &ViewpointControlWidget::SetAllButtonEnable);
  connect(mStateViewManager, &StateViewManager::SetViewpointUpperButtonEnabel, mViewpointControlWidget,
          &ViewpointControlWidget::SetUpperButtonEnable);
  connect(mStateViewManager, &StateViewManager::SetViewpointLowerButtonEnabel, mViewpointControlWidget,
          &ViewpointControlWidget::SetLowerButtonEnable);
  mViewpointControlFB = dynamic_cast<ViewpointControlFB*>(mFunctionBlockManager->GetFunctionBlock(FB_VIEWPOINT_CONTROL));

  connect(mStateViewManager, &StateViewManager::ShowCoordinateAjustWidget, this, &MainWindow::ShowCoordinateAdjustWidget);
  connect(mAdjustCoordinateAxisWidget, &AdjustCoordinateAxisWidget::triggerOnOperateVideoPlay, this,
          &MainWindow::onOperateVideoPlay);
  mAdjustCoordinateAxisWidget->hide();
  mAutoPlayIntro->hide();

  mBtnTemp->setFixedSize(100, 100);
  mBtnTemp->setText(tr("Temp"));
  mBtnTemp->hide();
  connect(mBtnTemp, &QPushButton::clicked, this, &MainWindow::ClickBtnTemp);

  // Trim tools.
  mTrimModelToolbarWidget->hide();
  connect(mStateViewManager, &StateViewManager::ShowTrimModelToolbarWidget, this, &MainWindow::ShowTrimModelToolbarWidget);
  connect(mStateViewManager, &StateViewManager::ShowTrimModelToolbarCurrentWidget, mTrimModelToolbarWidget,
          &TrimModelToolbarWidget::ShowTrimModelToolbarCurrentWidget);
  connect(mTrimModelToolbarWidget, &TrimModelToolbarWidget::ShowGenerateSegmentationLineWidget, this,
          &MainWindow::ShowTrimModelWidget);
  connect(mTrimModelToolbarWidget, &TrimModelToolbarWidget::ShowGrindGumWidget, this, &MainWindow::ShowGrindGumWidget);
  connect(mTrimModelToolbarWidget, &TrimModelToolbarWidget::ShowFillHoleWidget, this, &MainWindow::ShowFillHoleWidget);
  connect(mTrimModelToolbarWidget, &TrimModelToolbarWidget::ShowRemoveBracketWidget, this,
          &MainWindow::ShowRemoveBracketWidget);
  connect(mTrimModelToolbarWidget, &TrimModelToolbarWidget::ShowRemoveAttachWidget, this,
          &MainWindow::ShowRemoveAttachWidget);
  connect(mTrimModelToolbarWidget, &TrimModelToolbarWidget::HideTrimModelToolbarCurrentWidget, this,
          &MainWindow::HideTrimModelToolbarCurrentWidget);

  mTrimModelWidget->hide();
  AddExclusiveWidget(*mExclusiveWidgets, mTrimModelWidget);
  connect(mTrimModelWidget, &TrimModelWidget::triggerOnOperateVideoPlay, this, &MainWindow::onOperateVideoPlay);
  // The repair block is looked up when the signal comes.
  connect(mTrimModelWidget, &TrimModelWidget::triggerDisplayResultStatus, this, [](int status) {
    CallBlock(FB_REPAIR_MODEL, "RepairModelFB::SetDisplayCuttingResultFlag", status == 2);
  });
  connect(mTrimModelWidget, &TrimModelWidget::triggerAutoCalCuttingLine, this,
          [] { CallBlock(FB_REPAIR_MODEL, "RepairModelFB::AutoCalCuttingLine"); });
  connect(mTrimModelWidget, &TrimModelWidget::triggerDrawCuttingLine, this,
          [] { CallBlock(FB_REPAIR_MODEL, "RepairModelFB::StartDrawCuttingLine"); });
  connect(mTrimModelWidget, &TrimModelWidget::triggerConfirmToCrop, this,
          [] { CallBlock(FB_REPAIR_MODEL, "RepairModelFB::OnCutButtonDown"); });

  mGrindGumWidget->hide();
  AddExclusiveWidget(*mExclusiveWidgets, mGrindGumWidget);
  connect(mGrindGumWidget, &GrindGumWidget::triggerOnOperateVideoPlay, this, &MainWindow::onOperateVideoPlay);
  connect(mGrindGumWidget, &GrindGumWidget::smoothnessControled, this, &MainWindow::onSmoothnessControlChange);
  connect(mGrindGumWidget, &GrindGumWidget::grindSizeChanged, this, &MainWindow::onGrindSizeChange);
  connect(mGrindGumWidget, &GrindGumWidget::grindPowerChanged, this, &MainWindow::onGrindPowerChange);

  mFillHoleWidget->hide();
  AddExclusiveWidget(*mExclusiveWidgets, mFillHoleWidget);
  connect(mFillHoleWidget, &FillHoleWidget::triggerOnOperateVideoPlay, this, &MainWindow::onOperateVideoPlay);
  connect(mFillHoleWidget, &FillHoleWidget::autoFillHoleBtnClicked, this, &MainWindow::onAutoFillHoleBtnClick);

  mRemoveBracketWidget->hide();
  AddExclusiveWidget(*mExclusiveWidgets, mRemoveBracketWidget);
  connect(mRemoveBracketWidget, &RemoveBracketWidget::triggerOnOperateVideoPlay, this, &MainWindow::onOperateVideoPlay);

  mRemoveAttachWidget->hide();
  AddExclusiveWidget(*mExclusiveWidgets, mRemoveAttachWidget);
  connect(mRemoveAttachWidget, &RemoveAttachWidget::triggerOnOperateVideoPlay, this, &MainWindow::onOperateVideoPlay);

  // Wizard panels.
  mAutoMarkFDIWidget->hide();
  connect(mStateViewManager, &StateViewManager::ShowAutoMarkFDIWidget, this, &MainWindow::ShowAutoMarkFDIWidget);
  connect(mAutoMarkFDIWidget, &AutoMarkFDIWidget::ShowManualMarkFDIWidget, this, &MainWindow::ShowManualMarkFDIWidget);
  mManualMarkFDIWidget->hide();
  connect(mStateViewManager, &StateViewManager::ShowManualMarkFDIWidget, this, &MainWindow::ShowManualMarkFDIWidget);
  connect(mManualMarkFDIWidget, &ManualMarkFDIWidget::ShowAutoMarkFDIWidget, this, &MainWindow::ShowAutoMarkFDIWidget);
  connect(mManualMarkFDIWidget, &ManualMarkFDIWidget::triggerOnOperateVideoPlay, this, &MainWindow::onOperateVideoPlay);
  mCutToothWidget->hide();
  connect(mStateViewManager, &StateViewManager::ShowCutToothWidget, this, &MainWindow::ShowCutToothWidget);
  connect(mCutToothWidget, &CutToothWidget::triggerOnOperateVideoPlay, this, &MainWindow::onOperateVideoPlay);
  mGenerateToothRootWidget->hide();
  connect(mStateViewManager, &StateViewManager::ShowGenerateToothRootWidget, this, &MainWindow::ShowGenerateToothRootWidget);
  connect(mGenerateToothRootWidget, &GenerateToothRootWidget::triggerOnOperateVideoPlay, this,
          &MainWindow::onOperateVideoPlay);
  mFinishSplittingToothWidget->hide();
  connect(mStateViewManager, &StateViewManager::ShowFinishSplittingToothWidget, this,
          &MainWindow::ShowFinishSplittingToothWidget);

  mNavigateWidget->hide();
  connect(mStateViewManager, &StateViewManager::ChangeStateViewText, this, &MainWindow::ChangeNavigateWidgetText);
  connect(mNavigateWidget, &NavigateWidget::ResizeNavigateWidget, this, &MainWindow::MoveNavigateWidget);
  connect(mNavigateWidget, &NavigateWidget::PressedNextStepButton, this, &MainWindow::NextStep);
  connect(mNavigateWidget, &NavigateWidget::PressedPrevStepButton, this, &MainWindow::PrevStep);
  connect(mStateViewManager, &StateViewManager::ShowNavigateWidget, this, &MainWindow::ShowNavigateWidget);
  connect(mPatientInfoSmallWidget, &PatientInfoSmallWidget::MouseEnter, this, &MainWindow::MouseEnterPatientInfoSmallWidget);
  mPatientInfoWidget->hide();
  connect(mPatientInfoWidget, &PatientInfoWidget::MouseLeave, this, &MainWindow::MouseLeavePatientInfoWidget);

  // Design panels.
  mMoveToothWidget->hide();
  connect(mMoveToothWidget, &MoveToothWidget::UpdateMovementTable, this, &MainWindow::UpdateFromMoveTooth);
  mJawJumpWidget->hide();
  mDesignToolSmallWidget->hide();
  connect(mDesignToolSmallWidget, &DesignToolSmallWidget::ShowDesignToolBigWidget, this, &MainWindow::ShowDesignToolBigWidget);

  // Plan playback.
  mTreatmentPlayWidget->hide();
  connect(mTreatmentPlayWidget, &TreatmentPlayWidget::ShowStepAdjustWidget, this, &MainWindow::ShowStepAdjustWidget);
  connect(mTreatmentPlayWidget, &TreatmentPlayWidget::SendSelectedNode, mTreatmentStepWidget,
          &TreatmentStepWidget::SendSelectedNode);
  connect(mTreatmentStepWidget, &TreatmentStepWidget::RecaculateNode, mTreatmentPlayWidget,
          &TreatmentPlayWidget::RecaculateNode);
  connect(mTreatmentStepWidget, &TreatmentStepWidget::ShowStepAdjustWidget, this, &MainWindow::ShowStepAdjustWidget);
  connect(mTreatmentPlayWidget, &TreatmentPlayWidget::SendIsUpper, mTreatmentStepWidget, &TreatmentStepWidget::SendIsUpper);
  connect(mTreatmentPlayWidget, &TreatmentPlayWidget::SendStep, mTreatmentStepWidget, &TreatmentStepWidget::SendStep);
  connect(mTreatmentPlayWidget, &TreatmentPlayWidget::UpdateMovementTable, this, &MainWindow::UpdateMovementTable);
  connect(mTreatmentPlayWidget, &TreatmentPlayWidget::updateSchemeList, this, &MainWindow::UpdateSchemeLists);
  connect(mTreatmentPlayWidget, &TreatmentPlayWidget::ShowSchemeSelectionDialog, this, &MainWindow::ShowSchemeSelectionDialog);
  connect(mTreatmentPlayWidget, &TreatmentPlayWidget::ShowMineProgressDialog, this, &MainWindow::ShowMineProgressDialog);
  connect(mTreatmentPlayWidget, &TreatmentPlayWidget::HideMineProgressDialog, this, &MainWindow::HideMineProgressDialog);
  connect(mTreatmentPlayWidget, &TreatmentPlayWidget::schemeLoaded, this, &MainWindow::onSchemeLoad);
  connect(mTreatmentPlayWidget, &TreatmentPlayWidget::TriggerStepUpdated, mMovementAmountFramelessWidget,
          &MovementAmountFramelessWidget::onToothStepUpdate);
  connect(mTreatmentPlayWidget, &TreatmentPlayWidget::TotalStepInit, mMovementAmountFramelessWidget,
          &MovementAmountFramelessWidget::onTotalStepInit);
  // Three connections, called in this order: playback, title, movement table.
  connect(mViewpointControlWidget, &ViewpointControlWidget::UpdateArchVisible, mTreatmentPlayWidget,
          &TreatmentPlayWidget::UpdateArchVisible);
  connect(mViewpointControlWidget, &ViewpointControlWidget::UpdateArchVisible, this, &MainWindow::ShowAIAlignTitle);
  connect(mViewpointControlWidget, &ViewpointControlWidget::UpdateArchVisible, this, &MainWindow::ChangeMovementTable);

  mAdjustFACCWidget->hide();
  connect(mStateViewManager, &StateViewManager::ShowAdjustFACCWidget, this, &MainWindow::ShowAdjustFACCWidget);
  connect(mAdjustFACCWidget, &AdjustFACCWidget::triggerOnOperateVideoPlay, this, &MainWindow::onOperateVideoPlay);
  mTreatmentStepWidget->hide();
  mViewerToolSmallWidget->hide();
  connect(mViewerToolSmallWidget, &ViewerToolSmallWidget::ShowViewerToolBigWidget, this, &MainWindow::ShowViewerToolBigWidget);
  mViewerToolBigWidget->hide();
  connect(mViewerToolBigWidget, &ViewerToolBigWidget::ShowViewerToolSmallWidget, this, &MainWindow::ShowViewerToolSmallWidget);
  mSaveTargetFramelessWidget->hide();
  mDesignToolBigWidget->hide();
  connect(mDesignToolBigWidget, &DesignToolBigWidget::ShowDesignToolSmallWidget, this, &MainWindow::ShowDesignToolSmallWidget);

  for (QWidget* widget : std::initializer_list<QWidget*>{
           mAttachmentWidget, mOverlayWidget, mNewAiAlignWidget, mAiDentalArchSettingWidget, mAiDentalArchAdjustWidget,
           mCoveringPositionWidget, mIPRSettingWidget, mIPROrGapValueSetting, mSectionWidget, mBoltonFramelessWidget,
           mTeethCuteHatWidget})
    widget->hide();

  // Reparents the view, and every panel on it, under this window.
  setCentralWidget(mVTKOpenGLWidget);
  formCentral_ = nullptr;
}

void MainWindow::InitSchemeManagementConnections() {
  mSchemeManagementDialog->hide();
  connect(mSchemeManagementDialog, &SchemeManagementDialog::ShowTreatmentPlan, this,
          qOverload<bool>(&MainWindow::ShowTreatmentPlan));
  qRegisterMetaType<bool>("bool");
  connect(mSchemeManagementDialog, &SchemeManagementDialog::existAttachmentAndIPR, this, &MainWindow::checkAttachmentAndIPR,
          Qt::QueuedConnection);
  connect(mSchemeManagementDialog, &SchemeManagementDialog::UpdateTreantPlayWidget, mTreatmentPlayWidget,
          &TreatmentPlayWidget::UpdateScheme);
  connect(mSchemeManagementDialog, &SchemeManagementDialog::TriggerOnDeleteScheme, mTreatmentPlayWidget,
          &TreatmentPlayWidget::ResetWidget);
  connect(mSchemeManagementDialog, &SchemeManagementDialog::ResetTreatmentPlayWidget, this,
          &MainWindow::ResetTreatmentPlayWidget);
  connect(mSchemeManagementDialog, &SchemeManagementDialog::ShowSchemeExportTypeDialog, this,
          &MainWindow::ShowSchemeExportTypeDialog);
  connect(mSchemeManagementDialog, &SchemeManagementDialog::ShowSchemeSubmissionAuditWidget, this,
          &MainWindow::ShowSubmitSchemeWidget);
  connect(mSchemeManagementDialog, &SchemeManagementDialog::ShowSchemeSubmissionRecordWidget, this,
          &MainWindow::ShowSchemeListWidget);
}

void MainWindow::InitDialogConnections() {
  mMineProgressDialog->hide();
  mDataSyncProgressDialog->hide();
  mSchemeExportTypeDialog->hide();
  mSchemeExportSTLDialog->hide();
  mSchemeExportVideoDialog->hide();
  connect(mMineProgressDialog, &MineProgressDialog::ShowMineProgressDialog, this, &MainWindow::ShowMineProgressDialog);
  connect(mMineProgressDialog, &MineProgressDialog::HideMineProgressDialog, this, &MainWindow::HideMineProgressDialog);
  connect(mSchemeExportTypeDialog, &SchemeExportTypeDialog::ShowSchemeExportSTLDialog, this,
          &MainWindow::ShowSchemeExportSTLDialog);
  connect(mSchemeExportTypeDialog, &SchemeExportTypeDialog::ShowSchemeExportVideoDialog, this,
          &MainWindow::ShowSchemeExportVideoDialog);
  connect(mSchemeExportVideoDialog, &SchemeExportVideoDialog::triggerOnExplorVideo, this,
          &MainWindow::onExportVideoOptionSubmit);
}

void MainWindow::InitToolConnections() {
  connect(mStateViewManager, &StateViewManager::UpdateMainWindowCenterWidgetTitle, this,
          &MainWindow::UpdateMainWindowCenterWidgetTitle);
  connect(mStateViewManager, &StateViewManager::ShowAlignTeethTool, this, &MainWindow::ShowAlignTeethTool);
  connect(mActionManager, &ActionManager::ToggleAction, this, &MainWindow::ToggleAction);
  connect(mSchemeToolWidget, &SchemeToolWidget::ShowSchemeManagementWidget, this, &MainWindow::ShowSchemeManagementWidget);
  connect(mSchemeToolWidget, &SchemeToolWidget::ShowSubmitSchemeWidget, this, &MainWindow::ShowSubmitSchemeWidget);
  connect(mSchemeToolWidget, &SchemeToolWidget::ShowSchemeRemoteListWidget, this, &MainWindow::ShowSchemeListWidget);
  connect(mSchemeToolWidget, &SchemeToolWidget::triggerOnSchemeExprot, mSchemeManagementDialog,
          &SchemeManagementDialog::ClickSchemeExportBtn);
  connect(mSubmitSchemeFramelessWidget, &SubmitSchemeFramelessWidget::triggerOnSubmitTreatmentPlan, this,
          &MainWindow::onSubmitTpStart);
  SubmitSchemeWidget* page = mSubmitSchemeFramelessWidget->GetSubmitSchemeWidget();
  connect(page, &SubmitSchemeWidget::triggerOnSproutHatUpload, this, &MainWindow::onSproutHatUpload);
  connect(page, &SubmitSchemeWidget::triggerOnFileCreated, this, [this] { ShowDataSyncProgress(); });
}

void MainWindow::InitAiAlignConnections() {
  connect(mNewAiAlignWidget, &NewAiAlignWidget::tirggerOnDentalArchSettingWidgetOpen, this,
          &MainWindow::onAiAlignTriggerWidgetOpen);
  connect(mNewAiAlignWidget, &NewAiAlignWidget::tirggerOnIPRSettingWidgetOpen, this, &MainWindow::onAiAlignTriggerWidgetOpen);
  connect(mAiDentalArchSettingWidget, &AiDentalArchSettingWidget::triggerOnDentalArchSettingQuit, this,
          &MainWindow::onAiAlignSubWidgetHide);
  connect(mAiDentalArchSettingWidget, &AiDentalArchSettingWidget::triggerOnMiddleLineAdjustWidgetOpened, this,
          &MainWindow::onAiAlignTriggerWidgetOpen);
  connect(mAiDentalArchSettingWidget, &AiDentalArchSettingWidget::triggerOnSetPositionWidgetOpened, this,
          &MainWindow::onAiAlignTriggerWidgetOpen);
  connect(mAiDentalArchSettingWidget, &AiDentalArchSettingWidget::triggerOnIPRValueWidgetOpened, this,
          &MainWindow::onAiAlignTriggerWidgetOpen);
  connect(mAiDentalArchAdjustWidget, &AiDentalArchAdjustWidget::triggerOnCancelSetting, this, &MainWindow::onAiAlignSubWidgetHide);
  connect(mCoveringPositionWidget, &CoveringPositionWidget::triggerOnCancelSetting, this, &MainWindow::onAiAlignSubWidgetHide);
  connect(mIPRSettingWidget, &IPRSettingWidget::triggerOnCancelSetting, this, &MainWindow::onAiAlignSubWidgetHide);
  connect(mIPROrGapValueSetting, &IPROrGapValueSetting::triggerOnCancelSetting, this, &MainWindow::onAiAlignSubWidgetHide);
  connect(mIPROrGapValueSetting, &IPROrGapValueSetting::triggerOnCompleteSetting, this,
          &MainWindow::onAiAlignSubWidgetComplete);
  connect(mAiDentalArchAdjustWidget, &AiDentalArchAdjustWidget::triggerOnCompleteSetting, this,
          &MainWindow::onAiAlignSubWidgetComplete);
  connect(mCoveringPositionWidget, &CoveringPositionWidget::triggerOnCompleteSetting, this,
          &MainWindow::onAiAlignSubWidgetComplete);
  connect(mIPRSettingWidget, &IPRSettingWidget::triggerOnCompleteSetting, this, &MainWindow::onAiAlignSubWidgetComplete);
}

void MainWindow::InitActionHandlers() {
  using Handler = void (MainWindow::*)(bool);
  const std::pair<int, Handler> handlers[] = {
      {0, &MainWindow::OnOcclusalInterference}, {1, &MainWindow::OnSection},
      {2, &MainWindow::OnCollision},            {3, &MainWindow::OnSingleTooth},
      {4, &MainWindow::OnGrid},                 {5, &MainWindow::OnComparison},
      {6, &MainWindow::OnIprVisible},           {7, &MainWindow::OnAttachmentTool},
      {8, &MainWindow::OnGingiva},              {9, &MainWindow::OnProjection},
      {11, &MainWindow::OnAiAlign},             {12, &MainWindow::OnExtraction},
      {13, &MainWindow::OnIprTool},             {14, &MainWindow::OnBiteJump},
      {15, &MainWindow::OnMeasurement},         {16, &MainWindow::OnFacc},
      {17, &MainWindow::OnToothCoordinate},     {18, &MainWindow::OnMovementTableAction},
      {19, &MainWindow::OnBolton},              {20, &MainWindow::OnToothWidth},
      {21, &MainWindow::OnSaveTarget},          {22, &MainWindow::OnSynchronize},
      {23, &MainWindow::OnStaging},             {28, &MainWindow::OnToothMovePanel},
      {29, &MainWindow::OnStepDesignPanel},     {30, &MainWindow::OnAttachmentVisible},
      {31, &MainWindow::OnToothMoveWindow},     {32, &MainWindow::OnEruptionCap},
  };
  for (const auto& entry : handlers) {
    const Handler handler = entry.second;
    mActionHandlers[entry.first] = [this, handler](bool on) { (this->*handler)(on); };
  }
  mActionHandlers[33] = [this](bool on) { OpenCaseDataFolder(on); };
}

// ---------------------------------------------------------------- routing

void MainWindow::MousePress(vtkObject*, unsigned long, void*, void*) {}
void MainWindow::MouseRelease(vtkObject*, unsigned long, void*, void*) {}
void MainWindow::KeyPress(vtkObject*, unsigned long, void*, void*) { mFunctionBlockManager->KeyPress(); }
void MainWindow::KeyRelease(vtkObject*, unsigned long, void*, void*) { mFunctionBlockManager->KeyRelease(); }
void MainWindow::ClickBtnTemp() {}
void MainWindow::ShowAIAlignTitle(ArchType) {}
void MainWindow::HideTrimModelToolbarCurrentWidget() { HideExclusiveWidgets(*mExclusiveWidgets); }

void MainWindow::HideMineProgressDialog() {
  mMineProgressDialog->ResetAnimation();
  mMineProgressDialog->hide();
}

void MainWindow::ChangeNavigateWidgetText() {
  AbstractStateView* view = mStateViewManager->GetCurrentStateView();
  if (!view) return;
  mNavigateWidget->SetPrevStepButtonState(view->GetPrevButtonStyle());
  mNavigateWidget->SetNextStepButtonState(view->GetNextButtonStyle());
  mNavigateWidget->SetPrevStepButtonText(view->GetPrevStepText());
  mNavigateWidget->SetNextStepButtonText(view->GetNextStepText());
  mNavigateWidget->SetHintText(view->GetTipText());
}

namespace {
bool IsLowerFdi(int fdi) { return (fdi >= 31 && fdi <= 38) || (fdi >= 41 && fdi <= 48); }
bool IsUpperFdi(int fdi) { return (fdi >= 11 && fdi <= 18) || (fdi >= 21 && fdi <= 28); }
}  // namespace

void MainWindow::ChangeMovementTable(ArchType type) {
  if (type == kUpperArch) {
    if (IsLowerFdi(mCurrentToothId)) mCurrentToothId = -1;
    mMovementAmountFramelessWidget->ShowUpperMovementTable(true, mCurrentToothId);
  } else if (type == kLowerArch) {
    if (IsUpperFdi(mCurrentToothId)) mCurrentToothId = -1;
    mMovementAmountFramelessWidget->ShowUpperMovementTable(false, mCurrentToothId);
  } else if (type == kBothArch) {
    mMovementAmountFramelessWidget->ShowUpperMovementTable(true, mCurrentToothId);
  }
  mMovementArchType = type;
}

void MainWindow::Place(QWidget* widget, int x, int y) {
  if (widget) widget->move(x, y);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  const int W = event->size().width();
  const int H = event->size().height();
  auto at = [](QWidget* w, auto x, auto y) { Place(w, x(w->width(), w->height()), y(w->width(), w->height())); };
  auto fixed = [](int v) { return [v](int, int) { return v; }; };
  auto centreX = [W](int w, int) { return (W - w) / 2; };
  auto centreY = [H](int, int h) { return (H - h) / 2; };
  auto right = [W](int off) { return [W, off](int w, int) { return W - w - off; }; };
  auto bottom = [H](int off) { return [H, off](int, int h) { return H - h - off; }; };

  at(mPatientInfoWidget, fixed(20), fixed(20));
  at(mPatientInfoSmallWidget, fixed(20), fixed(20));
  at(mTrimModelToolbarWidget, fixed(20), centreY);
  at(mDesignToolSmallWidget, fixed(20), fixed(150));
  at(mDesignToolBigWidget, fixed(20), fixed(150));
  at(mViewerToolSmallWidget, fixed(20), bottom(20));
  at(mViewerToolBigWidget, fixed(20), bottom(20));
  at(mViewpointControlWidget, centreX, fixed(30));
  at(mFinishSplittingToothWidget, centreX, bottom(127));
  at(mTreatmentPlayWidget, centreX, bottom(60));
  at(mOverlayWidget, centreX, fixed(80));
  MoveNavigateWidget();
  at(mSectionWidget, centreX, bottom(176));
  at(mAdjustCoordinateAxisWidget, right(0), centreY);
  at(mAutoPlayIntro, right(5), bottom(-35));
  at(mUndoAndRedoWidget, right(20), fixed(20));
  for (QWidget* w : std::initializer_list<QWidget*>{mTrimModelWidget, mGrindGumWidget, mFillHoleWidget,
                                                     mRemoveBracketWidget, mRemoveAttachWidget})
    at(w, right(0), centreY);
  at(mAutoMarkFDIWidget, right(20), centreY);
  at(mManualMarkFDIWidget, right(20), centreY);
  for (QWidget* w : std::initializer_list<QWidget*>{
           mCutToothWidget, mGenerateToothRootWidget, mMoveToothWidget, mTeethCuteHatWidget, mJawJumpWidget,
           mAdjustFACCWidget, mTreatmentStepWidget, mAttachmentWidget, mNewAiAlignWidget, mAiDentalArchSettingWidget,
           mAiDentalArchAdjustWidget, mCoveringPositionWidget, mIPRSettingWidget})
    at(w, right(0), centreY);
  at(mIPROrGapValueSetting, centreX, bottom(30));
  at(mBoltonFramelessWidget, right(20), bottom(100));
  at(mSchemeToolWidget, right(100), bottom(20));
  at(mSchemeManagementDialog, right(100), bottom(-30));
  at(mToothWidthFramelessWidget, right(20), bottom(100));
  at(mBtnTemp, right(0), bottom(0));
  at(mMovementAmountFramelessWidget, centreX, bottom(-30));
  if (mSchemeListFramelessWidget) at(mSchemeListFramelessWidget, right(100), bottom(-30));

  mFunctionBlockManager->OnResizeEvent(W, H);
  QMainWindow::resizeEvent(event);
  mFunctionBlockManager->Render();
}

// ---------------------------------------------------------------- notifications

void MainWindow::Update(const SubjectContent& content, void* payload) {
  if (content == SC_MESSAGE_BOX) {
    if (!payload) return;
    const auto* message = static_cast<const std::pair<std::string, std::string>*>(payload);
    ShowWorkbenchMessage(QCoreApplication::translate("MainWindow", message->first.c_str()),
                         QCoreApplication::translate("MainWindow", message->second.c_str()), false);
    return;
  }
  if (content != SC_SEGMENTATION_FINISHED) return;
  auto* front = NetworkRequestFrame::GetInstance();
  const QString path = ServerApi::WithCaseId(ServerApi::kCaseStatus, CurrentCaseStore::GetInstance().GetCaseId());
  if (!front->Request(path, REQUEST_GET)) {
    ShowWorkbenchMessage(WorkbenchText("note", "提示"), front->GetErrorMessage(), false);
    return;
  }
  const int status = GenerateJson::ParseDataVariant(front->GetReplyData()).toInt();
  if (status <= 15) {
    UploadCaseFiles();
    return;
  }
  const int answer = ShowWorkbenchMessage(
      WorkbenchText("note", "提示"),
      WorkbenchText("The case has been completed and uploaded to the server, the current operation is illegal, do you want to "
           "exit the case?",
           "该病例已经完成了分牙并上传至服务器，当前操作为非法操作，要退出病例吗"),
      true);
  if (answer == 1) emit triggerOnBackuptoCaselist();
}

void MainWindow::UploadCaseFiles() { StartUpload(2, QStringList()); }

void MainWindow::StartUpload(int syncFileType, const QStringList& files) {
  mCaseId = CurrentCaseStore::GetInstance().GetCaseId();
  // The sync builds local folders from the id: refuse one that could leave
  // the work folder (IsValidCaseId logs it).
  if (!IsValidCaseId(mCaseId)) return;
  mDataSync->SetSyncType(1);
  mDataSync->SetSyncFileType(syncFileType);
  mDataSync->StartDataSync(mCaseId, files);
}
