#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

#include "PanelHostLinks.h"

class AIProcess;
class DataSync;
class DataSyncResult;
class DataSyncProgressDialog;
class QWidget;
struct PanelHostContext;

// The workbench's case-server side: the AI-service client, the case-file
// sync and its progress dialog. Starts the uploads of the open case and
// reports their progress and result.
class NetPanelHost : public NetPanels {
  Q_OBJECT

 public:
  using ActionHandlers = std::map<int, std::function<void(bool)>>;

  explicit NetPanelHost(PanelHostContext& context);
  ~NetPanelHost() override;

  void TakeAiProcess();
  void CreateProgressDialog();
  void CreateDataSync();
  void InitDataSyncConnections();
  void AddActionHandlers(ActionHandlers& handlers);
  QList<QWidget*> Windows() const;

  // Upload (sync type 1) of the open case's folder.
  void UploadCaseFiles();
  void ShowDataSyncProgress() override;
  // The open case closes: an upload of it that still runs goes on without
  // its progress on screen, and its end is reported for that case.
  void CaseClosed();

  DataSync* Sync() const { return m_dataSync.get(); }
  DataSyncProgressDialog* SyncProgress() const { return m_syncProgress; }
  // The case id of the last upload started.
  QString UploadedCaseId() const { return m_caseId; }

 public slots:
  void onDataSyncFinished(DataSyncResult& result, const int& syncType, const int& syncFileType);
  void onProgressBarRefresh();
  void onProgressBarMaxValueSet(int value);
  void onSubmitTpStart(QStringList fileList) override;
  void onSproutHatUpload() override;

 public:
  // Reports the case as designed (PUT), starting at `attempt`; false after
  // the last failed attempt, with the error shown.
  bool RequestCaseDesign(const QString& caseId, int& attempt);

 private:
  // Upload (sync type 1) of the open case's files of that sync file type.
  // False when the sync refused to start (no result follows).
  bool StartUpload(int syncFileType, const QStringList& files);
  // Says the upload could not start and gives "synchronize" back; false.
  bool RefuseUpload();

  PanelHostContext& m_context;
  AIProcess* m_aiProcess = nullptr;
  DataSyncProgressDialog* m_syncProgress = nullptr;
  std::unique_ptr<DataSync> m_dataSync;
  QString m_caseId;
  int m_caseStatus = -1;  // of the case of the last upload started, at its start
  // That case closed while its upload ran.
  bool m_closedDuringUpload = false;
};
