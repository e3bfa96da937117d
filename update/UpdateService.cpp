/*
 * Drives the updater from the first server request to the exit status. The flag in LocalStorage
 * picks one of two roads: 1 replaces the program's files from a server list, 2 fetches one
 * installer into the download folder. Requests and boxes run on this widget's thread, while the
 * download worker lives on m_thread and is reached, and answers, by signals. Files are put in
 * place only after the worker reports no failure. Both roads end in Finish, which stops the
 * worker's thread before it passes the status on.
 */
#include "UpdateService.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include "DownloadThread.h"
#include "FilePlacement.h"
#include "GenerateJson.h"
#include "IniSetting.h"
#include "LocalStorage.h"
#include "NetworkRequestFrame.h"
#include "UpdateBoxes.h"
#include "UpdatePaths.h"
#include "UpdaterSeams.h"

namespace update {

UpdateService::UpdateService(QWidget* parent) : QMainWindow(parent) {
  // Embedded in the update window, not a window of its own.
  setWindowFlags(Qt::Widget);
  // Also sets the two folders from which the later steps build their targets.
  BuildForm();
  ConnectWorker();
  // Started once the worker has been moved and connected.
  m_thread.start();
  // The version has to be in LocalStorage before this widget is built; the flag is read later, in
  // StartRoad.
  m_version = LocalStorage::GetInstance().GetVersion();
  // The road starts once the event loop runs, so its boxes and its exit
  // status reach the loop.
  QTimer::singleShot(0, this, &UpdateService::StartRoad);
}

UpdateService::~UpdateService() {
  m_thread.quit();
  // Destroying a QThread that still runs ends the process, so the wait is needed. After Finish,
  // both calls have nothing left to do.
  m_thread.wait();
}

void UpdateService::BuildForm() {
  setObjectName("UpdateService");
  resize(900, 100);
  auto* central = new QWidget(this);
  central->setObjectName("centralwidget");
  auto* layout = new QVBoxLayout(central);
  layout->setObjectName("verticalLayout");
  const QMargins margins = layout->contentsMargins();
  layout->setContentsMargins(16, margins.top(), margins.right(), margins.bottom());
  m_progressBar = new QProgressBar(central);
  m_progressBar->setObjectName("progressBar");
  m_progressBar->setValue(0);
  layout->addWidget(m_progressBar);
  setCentralWidget(central);
  m_installFolder = update::InstallFolder();
  // The path checks and ShowInstallerReadyBox look for forward slashes only.
  m_downloadFolder = QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

void UpdateService::ConnectWorker() {
  // Arguments that cross threads are handled by their registered meta type; both spellings are
  // registered, so either name resolves.
  qRegisterMetaType<QList<FileStat>>("QList<FileStat>");
  qRegisterMetaType<QList<FileStat>>("QList<update::FileStat>");
  qRegisterMetaType<FileStat>("FileStat");
  qRegisterMetaType<FileStat>("update::FileStat");
  // Made without a parent, because an object that has one cannot be moved to another thread.
  m_downloadThread = std::make_shared<DownloadThread>();
  m_downloadThread->moveToThread(&m_thread);
  DownloadThread* worker = m_downloadThread.get();
  // The worker lives on m_thread, so its slot runs there and the window stays responsive.
  connect(this, &UpdateService::startDownload, worker, &DownloadThread::onDownloadStart);
  connect(worker, &DownloadThread::tirggerOnFinishDownload, this, &UpdateService::onDownloadFinished,
          Qt::QueuedConnection);
  connect(worker, &DownloadThread::triggerOnRefreshProgressBar, this, &UpdateService::onProgressBarRefreshed,
          Qt::QueuedConnection);
  connect(this, &UpdateService::startDownloadDesktopApp, worker, &DownloadThread::onDownloadStartFile);
  // No type is named here, but the default one compares threads at each emit, so signals sent from
  // the worker's thread are queued as well.
  connect(worker, &DownloadThread::triggerOnDownloadProgress, this, &UpdateService::onDownloadFileProgressBarRefreshed);
  connect(worker, &DownloadThread::triggerOnDownloadFinished, this, &UpdateService::onDownloadFileFinished);
}

// Any flag other than 1 and 2 starts nothing.
void UpdateService::StartRoad() {
  const int flag = LocalStorage::GetInstance().GetUpdateFlag();
  if (flag == 1) {
    RequestUpdateFiles(m_version);
  } else if (flag == 2) {
    RequestInstaller(m_version);
  }
}

void UpdateService::RequestUpdateFiles(const QString& version) {
  m_result.Reset();
  m_records.clear();
  NetworkRequestFrame& frame = NetworkRequestFrame::GetInstance();
  // The version is checked first, so a malformed one sends no request.
  if (!IsValidVersion(version) ||
      !frame.Request(VersionPath("resource/softInfo/getUpdateFiles", version), 0, QByteArray(), false)) {
    qWarning() << "file list request failed:" << frame.GetErrorMessage();
    Finish(ShowUpdateFailedBox());
    return;
  }
  QList<FileStat> records = GenerateJson::ParseUpdateFileList(frame.GetReplyData());
  // The parser also gives an empty list for a body of the wrong shape, so that case ends in the
  // no-update box too.
  if (records.isEmpty()) {
    Finish(ShowNoUpdateBox(LocalStorage::GetInstance().GetArgumentCount(), false));
    return;
  }
  if (!BuildLocalPaths(records)) {
    Finish(ShowUpdateFailedBox());
    return;
  }
  // Kept because the worker reports only the failed records, while placing and discarding need the
  // whole list.
  m_records = records;
  // Has to come before the signal, since TallyResults counts from the total set here.
  InitProgress(records.size());
  emit startDownload(records);
}

bool UpdateService::BuildLocalPaths(QList<FileStat>& records) {
  qDebug() << QString("app root path:%1").arg(m_installFolder);
  QString error;
  if (!BuildTargets(records, m_installFolder, &error)) {
    qWarning() << "file list refused:" << error;
    return false;
  }
  return true;
}

void UpdateService::RequestInstaller(const QString& version) {
  NetworkRequestFrame& frame = NetworkRequestFrame::GetInstance();
  if (!IsValidVersion(version) ||
      !frame.Request(VersionPath("resource/softInfo/getPcSoft", version), 0, QByteArray(), false)) {
    qWarning() << "installer request failed:" << frame.GetErrorMessage();
    Finish(ShowInstallerFailedBox());
    return;
  }
  FileStat record = GenerateJson::ParseInstallerInfo(frame.GetReplyData());
  record.fileName = record.webName;
  // With an empty folder the installer lands directly in the download folder; a refused name gives
  // an empty target, as does a path outside that folder.
  const QString target = IsSafeWebName(record.webName) ? JoinTarget(m_downloadFolder, "", record.fileName) : QString();
  if (target.isEmpty()) {
    qWarning() << "installer name refused";
    Finish(ShowInstallerFailedBox());
    return;
  }
  record.filePath = target;
  InitProgress(100);
  emit startDownloadDesktopApp(record);
}

// The count is both the total for the tally and the bar's maximum: the number of files on one
// road, 100 percent on the other.
void UpdateService::InitProgress(int count) {
  m_result.SetTotalCount(count);
  m_progressBar->setValue(0);
  m_progressBar->setMaximum(count);
}

void UpdateService::TallyResults(const QList<FileStat>& failed) {
  // The worker hands back failures only, so successes are the rest: 10 files with 3 failed give 7.
  m_result.SetSuccessCount(m_result.GetTotalCount() - failed.size());
  m_result.SetFailCount(failed.size());
}

// One step for each signal, against a maximum equal to the number of files.
void UpdateService::onProgressBarRefreshed() { m_progressBar->setValue(m_progressBar->value() + 1); }

void UpdateService::onDownloadFileProgressBarRefreshed(qint64 precent) { m_progressBar->setValue(int(precent)); }

void UpdateService::onDownloadFinished(QList<FileStat> downloadList) {
  TallyResults(downloadList);
  QString error;
  // A single failed file gives up the whole update, so the installed program is not left with a
  // mix of old and new files.
  if (m_result.GetFailCount() != 0) {
    FilePlacement::DiscardTemporaries(m_records);
    Finish(ShowUpdateFailedBox());
    return;
  }
  if (!FilePlacement::PlaceAll(m_records, &error)) {
    qWarning() << "update rolled back:" << error;
    Finish(ShowUpdateFailedBox());
    return;
  }
  // Written only after PlaceAll succeeded, so a failed update leaves the stored version as it was.
  IniSetting::SetCurrentVersion(m_version);
  Finish(ShowUpdatedBox());
}

void UpdateService::onDownloadFileFinished(bool success, FileStat downloadFile) {
  QString error;
  // A failed download is not placed at all; the temporaries are discarded in both cases.
  if (!success || !FilePlacement::PlaceAll({downloadFile}, &error)) {
    FilePlacement::DiscardTemporaries({downloadFile});
    Finish(ShowInstallerFailedBox());
    return;
  }
  m_progressBar->setValue(100);
  Finish(ShowInstallerReadyBox(downloadFile.filePath));
}

// The callers pass in a box's result, so the user has already answered when the thread is stopped.
// The wait blocks until the worker's current slot has returned, so no download is still running
// when the status is passed on.
void UpdateService::Finish(int status) {
  m_thread.quit();
  m_thread.wait();
  EndWithStatus(status);
}

}  // namespace update
