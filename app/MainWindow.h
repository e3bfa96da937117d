#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

#include <vtkSmartPointer.h>

#include "PanelHostContext.h"
#include "PanelHostLinks.h"
#include "cases/PatientListWidget.h"
#include "core/Subject.h"

// The core classes are declared with the hosts' context.
class AfterFirstFrame;
class CasesPanelHost;
class DesignPanelHost;
class NetPanelHost;
class QAction;
class QMenuBar;
class QResizeEvent;
class QStatusBar;
class vtkEventQtSlotConnect;
class vtkObject;
class WizardPanelHost;

// The workbench window: the 3-D view, bound to the function-block core,
// with the panel hosts of the wizard, the design work, the plans and the
// case server on it. One instance, built hidden at start-up behind the
// login window and kept until the process ends; a case is opened with
// EnterCaseDividing.
class MainWindow : public QMainWindow, public Observer, public WorkbenchWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  void EnterCaseDividing(QString casePath);
  void UploadCaseFiles();
  // The case list asks for a window to open at the end of the next case
  // entry: the submission records for SUB_WIDGET_SCHEME_LIST, nothing else.
  void OpenSubWidgetOnEnter(SubWidget subWidget);
  bool ShowsSchemeListOnEnter() const { return mShowSchemeListOnEnter; }
  void Update(const SubjectContent& content, void* payload) override;

  VTKOpenGLWidget* View() const { return mVTKOpenGLWidget; }
  WizardPanelHost* Wizard() const { return mWizardHost.get(); }
  DesignPanelHost* Design() const { return mDesignHost.get(); }
  CasesPanelHost* Cases() const { return mCasesHost.get(); }
  NetPanelHost* Net() const { return mNetHost.get(); }
  bool HasActionHandler(int id) const { return mActionHandlers.count(id) != 0; }
  std::size_t ActionHandlerCount() const { return mActionHandlers.size(); }
  // Every window of the hosts that has no parent.
  QList<QWidget*> ParentlessWindows() const;

 signals:
  void SeTextRowAndColumn(int row, int column);
  void triggerOnDataSyncFinished();
  void triggerOnBackuptoCaselist();

 public slots:
  void closeMainwindowEvent();
  void clearMainwindowEvent();
  void onSubWidgetHide() override;
  void onSubWidgetVisible() override;
  void MousePress(vtkObject* caller, unsigned long eventId, void* clientData, void* callData);
  void MouseRelease(vtkObject* caller, unsigned long eventId, void* clientData, void* callData);
  void KeyPress(vtkObject* caller, unsigned long eventId, void* clientData, void* callData);
  void KeyRelease(vtkObject* caller, unsigned long eventId, void* clientData, void* callData);
  void ToggleAction(QAction* action, bool checked);
  void UpdateMainWindowCenterWidgetTitle();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Construction, in the order the steps run.
  void CreateCoreObjects();
  void CreatePanels();
  void InitState();
  void SetupForm();
  void HandCoreObjectsToBlocks();
  void InitPanels();
  void NameSubWindows();
  void BindView();
  void InitActionHandlers();
  void InitConnections();
  void InitToolConnections();

  // GET of a case record of the open case; the reply body, or empty with the
  // failure logged.
  QByteArray RequestCaseRecord(const char* endpoint, const char* what);
  void OpenCaseDataFolder(const bool& on);
  void RequestCaseDetail();
  void RequestCaseMarkup();
  // Loads the case at workPath; false, with the model's work path and case
  // id as they were, when its case file cannot be read.
  bool LoadCase(const std::string& workPath, const std::string& caseId, bool& found);
  void EnterDesignedCase();
  void EnterNewCase();
  // Hands what entry left waiting to mAfterFirstFrame.
  void LeaveForTheFirstFrame();
  // The floating windows hidden together around a recording, in order.
  QList<QWidget*> RecordingHiddenWindows() const;
  // What leaving a case hides: the parentless windows, then the panels.
  QList<QWidget*> LeavingWindows() const;
  QList<QWidget*> LeavingPanels() const;

  QMenuBar* menuBar_ = nullptr;
  QWidget* formCentral_ = nullptr;
  QStatusBar* statusBar_ = nullptr;

  VTKOpenGLWidget* mVTKOpenGLWidget = nullptr;
  std::shared_ptr<RenderWindowManager> mRenderWindowManager;
  std::shared_ptr<MolvraData> mMolvraData;
  FunctionBlockManager* mFunctionBlockManager = nullptr;
  vtkSmartPointer<vtkEventQtSlotConnect> mEventQtSlotConnect;
  ActionManager* mActionManager = nullptr;
  std::map<int, std::function<void(bool)>> mActionHandlers;
  PanelHostContext mHostContext;
  std::unique_ptr<WizardPanelHost> mWizardHost;
  std::unique_ptr<DesignPanelHost> mDesignHost;
  std::unique_ptr<CasesPanelHost> mCasesHost;
  std::unique_ptr<NetPanelHost> mNetHost;
  double mScaleFactor = 1.0;
  bool mShowSchemeListOnEnter = false;
  std::unique_ptr<AfterFirstFrame> mAfterFirstFrame;
  // Windows hidden together around a recording, in order; pointers rather
  // than object names, so windows without a (unique) name come back too.
  QList<QPointer<QWidget>> mHiddenSubWindows;
};
