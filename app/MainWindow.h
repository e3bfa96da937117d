#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>

#include <vtkSmartPointer.h>

#include "cases/AutoTreatmentPlanType.h"
#include "core/Subject.h"
#include "core/ToothID.h"
#include "design/AiAlignSubWidget.h"
#include "wizard/PolishingType.h"

class QAction;
class QPushButton;
class QResizeEvent;
class QMenuBar;
class QStatusBar;
class vtkObject;
class vtkEventQtSlotConnect;
class FunctionBlockManager;
class RenderWindowManager;
class MolvraData;
class ViewpointControlFB;
class VTKOpenGLWidget;
class ActionManager;
class AIProcess;
class DataSync;
class DataSyncResult;
class DataSyncProgressDialog;
class MineProgressDialog;
class StateViewManager;
// wizard
class ViewpointControlWidget;
class PatientInfoWidget;
class PatientInfoSmallWidget;
class UndoAndRedoWidget;
class TrimModelToolbarWidget;
class TrimModelWidget;
class GrindGumWidget;
class FillHoleWidget;
class RemoveBracketWidget;
class RemoveAttachWidget;
class AutoMarkFDIWidget;
class ManualMarkFDIWidget;
class CutToothWidget;
class GenerateToothRootWidget;
class FinishSplittingToothWidget;
class NavigateWidget;
class MoveToothWidget;
// design
class AdjustCoordinateAxisWidget;
class AutoPlayIntro;
class TeethCuteHatWidget;
class JawJumpWidget;
class DesignToolSmallWidget;
class TreatmentPlayWidget;
class AdjustFACCWidget;
class TreatmentStepWidget;
class ViewerToolSmallWidget;
class ViewerToolBigWidget;
class SaveTargetFramelessWidget;
class DesignToolBigWidget;
class ExtractFramelessWidget;
class BoltonFramelessWidget;
class MovementAmountFramelessWidget;
class ToothWidthFramelessWidget;
class AttachmentWidget;
class OverlayWidget;
class NewAiAlignWidget;
class AiDentalArchSettingWidget;
class AiDentalArchAdjustWidget;
class CoveringPositionWidget;
class IPRSettingWidget;
class IPROrGapValueSetting;
class AdjustCoordinateSystemFramelessWidget;
class SectionWidget;
// cases
class SchemeToolWidget;
class SchemeManagementDialog;
class SchemeSelectionDialog;
class SchemeExportTypeDialog;
class SchemeExportSTLDialog;
class SchemeExportVideoDialog;
class SubmitSchemeFramelessWidget;
class SchemeListFramelessWidget;

// The workbench window: the 3-D view with every panel of the design work on
// it, bound to the function-block core. One instance, built hidden at
// start-up behind the login window and kept until the process ends; a case
// is opened with EnterCaseDividing.
class MainWindow : public QMainWindow, public Observer {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  void EnterCaseDividing(QString casePath);
  void UploadCaseFiles();
  void Update(const SubjectContent& content, void* payload) override;

 signals:
  void SeTextRowAndColumn(int row, int column);
  void triggerOnDataSyncFinished();
  void triggerOnBackuptoCaselist();

 public slots:
  void closeMainwindowEvent();
  void clearMainwindowEvent();
  void onSubWidgetHide();
  void onSubWidgetVisible();
  void UpdateScreen();
  void MousePress(vtkObject* caller, unsigned long eventId, void* clientData, void* callData);
  void MouseRelease(vtkObject* caller, unsigned long eventId, void* clientData, void* callData);
  void KeyPress(vtkObject* caller, unsigned long eventId, void* clientData, void* callData);
  void KeyRelease(vtkObject* caller, unsigned long eventId, void* clientData, void* callData);
  void ShowCoordinateAdjustWidget(bool show);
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
  void ShowJawJumpWidget(bool show);
  void ShowStepAdjustWidget(bool show);
  void ShowViewerToolSmallWidget(bool show);
  void ShowViewerToolBigWidget(bool show);
  void ShowNavigateWidget(bool show);
  void ShowDesignToolBigWidget(bool show);
  void ShowDesignToolSmallWidget(bool show);
  void ToggleAction(QAction* action, bool checked);
  void UpdateMainWindowCenterWidgetTitle();
  void ShowAlignTeethTool();
  void ShowAdjustFACCWidget(bool show, bool isUpper);
  void ShowAIAlignTitle(ArchType type);
  void ChangeMovementTable(ArchType type);
  void ShowSchemeManagementWidget();
  void UpdateMovementTable(int toothId);
  void UpdateFromMoveTooth(int toothId);
  void UpdateSchemeLists();
  void ShowTreatmentPlan(bool remoteScheme);
  void ShowTreatmentPlan();
  void checkAttachmentAndIPR(bool attachExist, bool iprExist);
  void ResetTreatmentPlayWidget();
  void ShowSchemeSelectionDialog(bool isUpper);
  void ShowMineProgressDialog();
  void HideMineProgressDialog();
  void ShowSchemeExportTypeDialog(QString name, QString date);
  void ShowSchemeExportSTLDialog(QString name, QString date);
  void ShowSchemeExportVideoDialog(QString name, QString date);
  void ShowSubmitSchemeWidget();
  void ShowSchemeListWidget();
  void onSmoothnessControlChange(PolishingType type);
  void onGrindSizeChange(int size);
  void onGrindPowerChange(int strength);
  void onAutoFillHoleBtnClick();
  void onAiAlignTriggerWidgetOpen(AI_ALIGN_SUB_WIDGET subWidget);
  void onAiAlignSubWidgetHide(AI_ALIGN_SUB_WIDGET subWidget);
  void onDataSyncFinished(DataSyncResult& result, const int& syncType, const int& syncFileType);
  void onProgressBarRefresh();
  void onProgressBarMaxValueSet(int value);
  void onSubmitTpStart(QStringList fileList);
  void onSproutHatUpload();
  void onAiAlignSubWidgetComplete(AI_ALIGN_SUB_WIDGET subWidget);
  void onSchemeLoad();
  void onExportVideoOptionSubmit(QVariantMap exportMap);
  void onOperateVideoPlay(QString playFileName);
  void onOperateVideoWidgetHide();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class WorkbenchTestAccess;

  void SetupForm();
  void InitPanels();
  void InitActionHandlers();
  void InitSchemeManagementConnections();
  void InitDialogConnections();
  void InitToolConnections();
  void InitAiAlignConnections();
  void ShowTrimPanel(QWidget* panel, int operation);
  // GET of a case record of the open case; the reply body, or empty with the
  // failure logged.
  QByteArray RequestCaseRecord(const char* endpoint, const char* what);
  void ShowDataSyncProgress();
  // Upload (sync type 1) of the open case's files of that sync file type.
  void StartUpload(int syncFileType, const QStringList& files);
  void OpenCaseDataFolder(const bool& on);
  // Loads the case at workPath; false, with the model's work path and case
  // id as they were, when its case file cannot be read.
  bool LoadCase(const std::string& workPath, const std::string& caseId, bool& found);
  void RequestCaseDetail();
  void RequestCaseMarkup();
  // Moves a window to (x, y); parentless windows take the numbers as screen
  // coordinates.
  static void Place(QWidget* widget, int x, int y);
  // Flips an action through QAction::activate (trigger), which runs its handler.
  void Trigger(int id);
  bool IsChecked(int id);
  void SetChecked(int id, bool checked);

  // Action handlers (one per action id).
  void OnOcclusalInterference(bool on);
  void OnSection(bool on);
  void OnCollision(bool on);
  void OnSingleTooth(bool on);
  void OnGrid(bool on);
  void OnComparison(bool on);
  void OnIprVisible(bool on);
  void OnAttachmentTool(bool on);
  void OnGingiva(bool on);
  void OnProjection(bool on);
  void OnAiAlign(bool on);
  void OnExtraction(bool on);
  void OnIprTool(bool on);
  void OnBiteJump(bool on);
  void OnMeasurement(bool on);
  void OnFacc(bool on);
  void OnToothCoordinate(bool on);
  void OnMovementTableAction(bool on);
  void OnBolton(bool on);
  void OnToothWidth(bool on);
  void OnSaveTarget(bool on);
  void OnSynchronize(bool on);
  void OnStaging(bool on);
  void OnToothMovePanel(bool on);
  void OnStepDesignPanel(bool on);
  void OnAttachmentVisible(bool on);
  void OnToothMoveWindow(bool on);
  void OnEruptionCap(bool on);
  void HideAiAlignPanels();

  QMenuBar* menuBar_ = nullptr;
  QWidget* formCentral_ = nullptr;
  QStatusBar* statusBar_ = nullptr;

  VTKOpenGLWidget* mVTKOpenGLWidget;
  std::shared_ptr<RenderWindowManager> mRenderWindowManager;
  std::shared_ptr<MolvraData> mMolvraData;
  FunctionBlockManager* mFunctionBlockManager;
  vtkSmartPointer<vtkEventQtSlotConnect> mEventQtSlotConnect;
  ViewpointControlWidget* mViewpointControlWidget;
  PatientInfoWidget* mPatientInfoWidget;
  AdjustCoordinateAxisWidget* mAdjustCoordinateAxisWidget;
  AutoPlayIntro* mAutoPlayIntro;
  UndoAndRedoWidget* mUndoAndRedoWidget;
  StateViewManager* mStateViewManager;
  QPushButton* mBtnTemp;
  TrimModelToolbarWidget* mTrimModelToolbarWidget;
  TrimModelWidget* mTrimModelWidget;
  std::shared_ptr<QList<QWidget*>> mExclusiveWidgets;
  GrindGumWidget* mGrindGumWidget;
  FillHoleWidget* mFillHoleWidget;
  RemoveBracketWidget* mRemoveBracketWidget;
  RemoveAttachWidget* mRemoveAttachWidget;
  AutoMarkFDIWidget* mAutoMarkFDIWidget;
  ManualMarkFDIWidget* mManualMarkFDIWidget;
  CutToothWidget* mCutToothWidget;
  GenerateToothRootWidget* mGenerateToothRootWidget;
  FinishSplittingToothWidget* mFinishSplittingToothWidget;
  NavigateWidget* mNavigateWidget;
  PatientInfoSmallWidget* mPatientInfoSmallWidget;
  MoveToothWidget* mMoveToothWidget;
  TeethCuteHatWidget* mTeethCuteHatWidget;
  JawJumpWidget* mJawJumpWidget;
  AIProcess* mAIProcess;
  DesignToolSmallWidget* mDesignToolSmallWidget;
  TreatmentPlayWidget* mTreatmentPlayWidget;
  AdjustFACCWidget* mAdjustFACCWidget;
  TreatmentStepWidget* mTreatmentStepWidget;
  ViewerToolSmallWidget* mViewerToolSmallWidget;
  ViewerToolBigWidget* mViewerToolBigWidget;
  SaveTargetFramelessWidget* mSaveTargetFramelessWidget;
  DesignToolBigWidget* mDesignToolBigWidget;
  QSharedPointer<ExtractFramelessWidget> mExtractFramelessWidget;
  ActionManager* mActionManager;
  std::map<int, std::function<void(bool)>> mActionHandlers;
  BoltonFramelessWidget* mBoltonFramelessWidget;
  MovementAmountFramelessWidget* mMovementAmountFramelessWidget;
  ToothWidthFramelessWidget* mToothWidthFramelessWidget;
  AttachmentWidget* mAttachmentWidget;
  OverlayWidget* mOverlayWidget;
  NewAiAlignWidget* mNewAiAlignWidget;
  AiDentalArchSettingWidget* mAiDentalArchSettingWidget;
  AiDentalArchAdjustWidget* mAiDentalArchAdjustWidget;
  CoveringPositionWidget* mCoveringPositionWidget;
  IPRSettingWidget* mIPRSettingWidget;
  IPROrGapValueSetting* mIPROrGapValueSetting;
  AdjustCoordinateSystemFramelessWidget* mAdjustCoordinateSystemFramelessWidget;
  SectionWidget* mSectionWidget;
  SchemeToolWidget* mSchemeToolWidget;
  SchemeManagementDialog* mSchemeManagementDialog;
  SchemeSelectionDialog* mSchemeSelectionDialog;
  MineProgressDialog* mMineProgressDialog;
  DataSyncProgressDialog* mDataSyncProgressDialog;
  SchemeExportTypeDialog* mSchemeExportTypeDialog;
  SchemeExportSTLDialog* mSchemeExportSTLDialog;
  SchemeExportVideoDialog* mSchemeExportVideoDialog;
  std::unique_ptr<DataSync> mDataSync;
  SubmitSchemeFramelessWidget* mSubmitSchemeFramelessWidget;
  SchemeListFramelessWidget* mSchemeListFramelessWidget;
  ViewpointControlFB* mViewpointControlFB = nullptr;
  bool mAttachmentVisible = false;
  bool mIprVisible = false;
  int mCurrentToothId = -1;
  double mScaleFactor = 1.0;
  QString mCaseId;
  bool mShowSchemeListOnEnter = false;
  // Windows hidden together around a recording, in order; pointers rather
  // than object names, so windows without a (unique) name come back too.
  QList<QPointer<QWidget>> mHiddenSubWindows;
  int mMovementArchType = kBothArch;
  bool mGingivaWasShown = true;
};
