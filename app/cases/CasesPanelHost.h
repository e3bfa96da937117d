#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

#include "PanelHostLinks.h"
#include "PanelHostPlace.h"

class MineProgressDialog;
class QWidget;
class SchemeExportSTLDialog;
class SchemeExportTypeDialog;
class SchemeExportVideoDialog;
class SchemeListFramelessWidget;
class SchemeManagementDialog;
class SchemeSelectionDialog;
class SchemeToolWidget;
class SubmitSchemeFramelessWidget;
class WindowFrameSource;
struct PanelHostContext;

// The treatment plans' windows: the plan tool bar, plan management and
// selection, the busy dialog of plan loading, the exports, the submission
// and the submitted-plan list. Creates them in three steps (the window's
// construction order interleaves them with the other hosts'), wires them,
// shows and hides them and deletes its parentless windows.
class CasesPanelHost : public CasesPanels {
  Q_OBJECT

 public:
  explicit CasesPanelHost(PanelHostContext& context);
  ~CasesPanelHost() override;

  void CreatePlanWindows();
  void CreateExportDialogs();
  void CreateSubmissionWindows();
  void InitSchemeManagementConnections();
  void InitSelectionConnections();
  void InitDialogConnections();
  void InitToolConnections();
  PanelHostPlaces PanelPlaces() const;
  QList<QWidget*> Windows() const;

  // Staging on or off: the management dialog follows it, placed, with the
  // scheme now playing.
  void ShowPlanList(bool on, const QString& schemeName) override;
  void ShowSchemeTool() override;
  void SetSchemeOpened() override;

  SchemeToolWidget* SchemeTool() const { return m_schemeTool; }
  SchemeManagementDialog* SchemeManagement() const { return m_schemeManagement; }
  SchemeSelectionDialog* SchemeSelection() const { return m_schemeSelection; }
  MineProgressDialog* Busy() const { return m_busy; }
  SubmitSchemeFramelessWidget* Submission() const override { return m_submitScheme; }
  SchemeListFramelessWidget* SchemeList() const { return m_schemeList; }
  SchemeExportTypeDialog* ExportType() const { return m_exportType; }
  SchemeExportSTLDialog* ExportStl() const { return m_exportStl; }
  SchemeExportVideoDialog* ExportVideo() const { return m_exportVideo; }

 public slots:
  void ShowSchemeManagementWidget();
  void UpdateSchemeLists() override;
  void ShowTreatmentPlan(bool remoteScheme);
  void ShowTreatmentPlan();
  void checkAttachmentAndIPR(bool attachExist, bool iprExist);
  void ResetTreatmentPlayWidget();
  void ShowSchemeSelectionDialog(bool isUpper) override;
  void ShowMineProgressDialog() override;
  void HideMineProgressDialog() override;
  void ShowSchemeExportTypeDialog(QString name, QString date);
  void ShowSchemeExportSTLDialog(QString name, QString date);
  void ShowSchemeExportVideoDialog(QString name, QString date);
  void ShowSubmitSchemeWidget();
  void ShowSchemeListWidget();
  void onExportVideoOptionSubmit(QVariantMap exportMap);

 public:
  bool IsRecordingVideo() const { return m_recording; }
  // Leaving the case: a running recording stops without its video or box,
  // so the next case can record again.
  void AbandonVideoRecording();
  // Leaving a case: the submission window closes, and the records window is
  // marked unloaded and closed, so that the next case gets a new one.
  void ClearSchemeList();

 private:
  void PlaceSchemeManagement();
  int SchemeManagementBottomGap() const;
  // The toolbar's gap to the window's lower edge: 20, or above the playback
  // strip while the strip is shown under it.
  int SchemeToolBottomGap() const;
  void PlaceSchemeTool();
  // At ((W - w) / 2, (H - h) / 2 + 30) of the workbench.
  void PlaceInMiddle(QWidget* window) const;
  void ConnectSchemeList();
  // One frame of a recording; the end step ends it.
  void OnRecordedStep(int step);
  // Runs the video script on the frames so far, closes the video blocks and
  // brings the windows back.
  void EndVideoRecording();

  PanelHostContext& m_context;
  SchemeToolWidget* m_schemeTool = nullptr;
  SchemeManagementDialog* m_schemeManagement = nullptr;
  SchemeSelectionDialog* m_schemeSelection = nullptr;
  MineProgressDialog* m_busy = nullptr;
  SchemeExportTypeDialog* m_exportType = nullptr;
  SchemeExportSTLDialog* m_exportStl = nullptr;
  SchemeExportVideoDialog* m_exportVideo = nullptr;
  SubmitSchemeFramelessWidget* m_submitScheme = nullptr;
  SchemeListFramelessWidget* m_schemeList = nullptr;
  bool m_schemeListLoading = false;
  bool m_recording = false;
  int m_recordEnd = 0;
  QMetaObject::Connection m_recordStep;
  QMetaObject::Connection m_recordStop;
  // The window pictures the video block records while a recording runs.
  std::unique_ptr<WindowFrameSource> m_frames;
};
