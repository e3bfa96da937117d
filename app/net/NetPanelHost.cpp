#include "net/NetPanelHost.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include <utility>

#include "CurrentCaseStore.h"
#include "PanelHostContext.h"
#include "SharedHelpers.h"
#include "WorkbenchMessageBox.h"
#include "cases/SubmitSchemeFramelessWidget.h"
#include "net/AIProcess.h"
#include "net/DataSync.h"
#include "net/LocalWait.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "widgets/DataSyncProgressDialog.h"

NetPanelHost::NetPanelHost(PanelHostContext& context) : m_context(context) {}

NetPanelHost::~NetPanelHost() {
  for (QWidget* window : Windows()) delete window;
}

QList<QWidget*> NetPanelHost::Windows() const { return {m_syncProgress}; }

// Its first call creates the AI-service client, which registers itself on
// its blocks.
void NetPanelHost::TakeAiProcess() { m_aiProcess = AIProcess::GetInstance(); }
void NetPanelHost::CreateProgressDialog() { m_syncProgress = new DataSyncProgressDialog(nullptr); }
void NetPanelHost::CreateDataSync() { m_dataSync = std::make_unique<DataSync>(nullptr); }

// By signature text, as the sync's signals carry references.
void NetPanelHost::InitDataSyncConnections() {
  m_syncProgress->hide();
  connect(m_dataSync.get(), SIGNAL(finishDataSync(DataSyncResult&, const int&, const int&)), this,
          SLOT(onDataSyncFinished(DataSyncResult&, const int&, const int&)));
  connect(m_dataSync.get(), SIGNAL(refreshProgressBar()), this, SLOT(onProgressBarRefresh()), Qt::QueuedConnection);
  connect(m_dataSync.get(), SIGNAL(setProgressBarMaxValue(int)), this, SLOT(onProgressBarMaxValueSet(int)));
}

void NetPanelHost::AddActionHandlers(ActionHandlers& handlers) {
  // "synchronize"
  handlers[22] = [this](bool on) {
    if (on) UploadCaseFiles();
  };
}

void NetPanelHost::UploadCaseFiles() { StartUpload(2, QStringList()); }

bool NetPanelHost::StartUpload(int syncFileType, const QStringList& files) {
  // A refused start leaves the running upload's case as it was.
  if (m_dataSync->IsBusy()) return RefuseUpload();
  m_caseId = CurrentCaseStore::GetInstance().GetCaseId();
  m_caseStatus = CurrentCaseStore::GetInstance().GetCaseStatus();
  m_closedDuringUpload = false;
  // The sync builds local folders from the id: refuse one that could leave
  // the work folder (IsValidCaseId logs it).
  if (!IsValidCaseId(m_caseId)) return false;
  m_dataSync->SetSyncType(1);
  m_dataSync->SetSyncFileType(syncFileType);
  if (m_dataSync->StartDataSync(m_caseId, files)) return true;
  return RefuseUpload();
}

bool NetPanelHost::RefuseUpload() {
  // Refused (a sync runs, or no token): no finish will come to hide the
  // progress or give "synchronize" back, so it is done here; a plan
  // submission is told by its caller.
  m_syncProgress->SetValue(0);
  m_syncProgress->ResetAnimation();
  m_syncProgress->hide();
  m_context.SetChecked(22, false);
  ShowWorkbenchMessage(
      WorkbenchText("note", "提示"),
      WorkbenchText("the upload could not be started, please try again later", "上传未能开始，请稍后再试"), false);
  return false;
}

void NetPanelHost::ShowDataSyncProgress() {
  m_syncProgress->SetValue(0);
  m_syncProgress->SetText(WorkbenchIsEnglish() ? QString("synchronizing data, please wait...")
                                               : QString::fromUtf8("正在同步牙齿数据，请等待... ..."));
  m_syncProgress->show();
  PanelHostContext::Place(m_syncProgress, (m_context.Width() - m_syncProgress->width()) / 2, 120);
  QCoreApplication::processEvents();
}

void NetPanelHost::CaseClosed() {
  m_syncProgress->hide();
  if (m_dataSync->IsBusy()) m_closedDuringUpload = true;
}

void NetPanelHost::onProgressBarMaxValueSet(int value) {
  m_syncProgress->SetMaximum(value);
  // The progress belongs to the workbench of its case.
  if (!m_closedDuringUpload) ShowDataSyncProgress();
}

void NetPanelHost::onProgressBarRefresh() { m_syncProgress->UpdateProgress(m_syncProgress->GetValue() + 1); }
void NetPanelHost::onSubmitTpStart(QStringList fileList) {
  // A refused sync sends no result: the submission would wait for ever with
  // its prepared files on disk.
  if (!StartUpload(1, fileList) && m_context.cases) {
    m_syncProgress->hide();
    m_context.cases->Submission()->UploadFailed();
  }
}
void NetPanelHost::onSproutHatUpload() { StartUpload(4, QStringList()); }

void NetPanelHost::onDataSyncFinished(DataSyncResult& result, const int&, const int& syncFileType) {
  m_syncProgress->SetValue(0);
  m_syncProgress->ResetAnimation();
  m_syncProgress->hide();
  // The store holds the case now open (or none): a case closed during its
  // upload is reported as it was when the upload started.
  const bool closed = std::exchange(m_closedDuringUpload, false);
  const CurrentCaseStore& store = CurrentCaseStore::GetInstance();
  const QString caseId = closed ? m_caseId : store.GetCaseId();
  const int caseStatus = closed ? m_caseStatus : store.GetCaseStatus();
  if (result.GetFailCount() != 0) {
    ShowWorkbenchMessage(WorkbenchText("error", "错误"),
                         WorkbenchIsEnglish() ? QString("file upload failed: %1").arg(result.GetFailCount())
                                              : QString::fromUtf8("文件上传失败：%1").arg(result.GetFailCount()),
                         false);
    // The prepared plan copies must not ride along with the next submission.
    if (syncFileType == 1 && m_context.cases) m_context.cases->Submission()->UploadFailed();
    return;
  }
  if (syncFileType == 2) {
    m_context.SetChecked(22, false);
    if (caseStatus == 15) {
      int attempt = 1;
      RequestCaseDesign(caseId, attempt);
    }
  } else if (syncFileType == 1 && m_context.cases) {
    m_context.cases->Submission()->CreateMyCaseScheme(m_dataSync->GetSyncFileList());
  }
}

// Two attempts, 100 ms apart; after the second failure the user is told, as
// the server keeps the case undesigned.
bool NetPanelHost::RequestCaseDesign(const QString& caseId, int& attempt) {
  auto* front = NetworkRequestFrame::GetInstance();
  const QString path = ServerApi::WithCaseId(ServerApi::kCaseDesign, caseId);
  for (; attempt < 3; ++attempt) {
    if (front->Request(path, REQUEST_PUT)) return true;
    qDebug().noquote() << front->GetErrorMessage();
    QEventLoop wait;
    QTimer::singleShot(100, &wait, &QEventLoop::quit);
    const LocalWaitScope counted;
    wait.exec();
  }
  ShowWorkbenchMessage(WorkbenchText("error", "错误"), front->GetErrorMessage(), false);
  return false;
}
