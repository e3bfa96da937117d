/*
 * Runs one sync at a time between a local folder and the server. It collects the records to move
 * on its own thread, or on a scan thread for listed files, and passes them to an upload or
 * download worker living in another thread. Workers answer through queued signals, so counters and
 * flags are changed only on this object's thread. m_busy holds from StartDataSync until the start
 * fails or the end is reported, and that end waits for file records still being saved. Direction
 * and content must be set before the start.
 */
#include "net/DataSync.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QMetaType>
#include <QSet>
#include <QTimer>

#include "SharedHelpers.h"
#include "WorkbenchMessageBox.h"
#include "net/CaseFileType.h"
#include "net/DownloadThread.h"
#include "net/FileCompare.h"
#include "net/GenerateJson.h"
#include "net/LocalWait.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "net/SyncCommonMethod.h"
#include "net/SyncObjectKey.h"
#include "net/UploadThread.h"

namespace {

// SaveRecord pauses 100 ms after each failed try, the last one included, so a lost record costs at
// least 300 ms.
constexpr int kRecordAttempts = 3;

QString Now() { return QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss"); }

void LogRecord(const FileStat& file) {
  qDebug() << "***************************************";
  qDebug().noquote() << "fileName:" << file.fileName;
  qDebug().noquote() << "webName:" << file.webName;
  qDebug().noquote() << "filePath:" << file.filePath;
  qDebug() << "fileType:" << file.fileType;
  qDebug().noquote() << "updateTime:" << file.updateTime.toString("yyyy-MM-dd HH:mm:ss");
  qDebug().noquote() << "fileUrl:" << file.fileUrl;
  qDebug().noquote() << "jsonData:" << file.jsonData;
  // The download URL's signature stays out of the log.
  qDebug().noquote() << "fileUrlQiNiu:" << QUrl(file.fileUrlQiNiu).adjusted(QUrl::RemoveQuery).toString();
  qDebug() << "***************************************";
}

void LogRecords(const QList<FileStat>& files) {
  for (const FileStat& file : files) LogRecord(file);
}

}  // namespace

DataSync::DataSync(QObject* parent)
    : QObject(parent),
      m_fileCompare(std::make_shared<FileCompare>()),
      m_uploadWorker(std::make_shared<UploadThread>()),
      m_downloadWorker(std::make_shared<DownloadThread>()) {
  // Before the workers are connected: lists travel through queued signals,
  // one of them declared with a non-const reference.
  qRegisterMetaType<QList<FileStat>>("QList<FileStat>");
  // The text-based connection looks up its argument type under this exact name. Without it the
  // queued connect fails at run time, with just a logged warning.
  qRegisterMetaType<QList<FileStat>>("QList<FileStat>&");
  // From here on the workers' slots run in their own threads, which is why the workers are created
  // without a parent.
  m_uploadWorker->moveToThread(&m_uploadThread);
  m_downloadWorker->moveToThread(&m_downloadThread);
  ConnectWorkers();
  m_uploadThread.start();
  m_downloadThread.start();
}

DataSync::~DataSync() {
  // A scan still running posts its result to this object: it ends first.
  if (m_scanThread) m_scanThread->wait();
  // Each quit is queued behind a batch already handed over, so a running or
  // just started batch finishes first.
  QThread* upload = &m_uploadThread;
  QThread* download = &m_downloadThread;
  // The worker is the context object, so the lambda runs in the worker's thread, in turn with its
  // other queued calls. A direct quit() from here could end the loop before a waiting batch had
  // begun.
  QMetaObject::invokeMethod(
      m_uploadWorker.get(), [upload] { upload->quit(); }, Qt::QueuedConnection);
  m_uploadThread.wait();
  QMetaObject::invokeMethod(
      m_downloadWorker.get(), [download] { download->quit(); }, Qt::QueuedConnection);
  m_downloadThread.wait();
  // Both threads have ended by now, so no slot can still be running on a worker when it is
  // destroyed.
  m_uploadWorker.reset();
  m_downloadWorker.reset();
}

// By signature text: the upload list is a non-const reference.
void DataSync::ConnectWorkers() {
  connect(this, SIGNAL(startUpload(QList<FileStat>&, QString)), m_uploadWorker.get(),
          SLOT(onUploadStart(QList<FileStat>&, QString)), Qt::QueuedConnection);
  connect(this, &DataSync::startDownload, m_downloadWorker.get(), &DownloadThread::onDownloadStart,
          Qt::QueuedConnection);
  connect(m_uploadWorker.get(), &UploadThread::triggerOnRefreshProgressBar, this, &DataSync::refreshProgressBar,
          Qt::QueuedConnection);
  connect(m_downloadWorker.get(), &DownloadThread::triggerOnRefreshProgressBar, this, &DataSync::refreshProgressBar,
          Qt::QueuedConnection);
  connect(m_uploadWorker.get(), &UploadThread::triggerOnFinishUpload, this, &DataSync::onDataSyncFinished,
          Qt::QueuedConnection);
  connect(m_downloadWorker.get(), &DownloadThread::tirggerOnFinishDownload, this, &DataSync::onDataSyncFinished,
          Qt::QueuedConnection);
  connect(m_uploadWorker.get(), &UploadThread::triggerOnUpdateRemoteFileInfo, this, &DataSync::onRemoteFileInfoUpdated,
          Qt::QueuedConnection);
}

void DataSync::SetSyncType(int type) {
  // The direction is read again when records arrive and when the end is reported, so it must not
  // change during a sync. A refused value leaves the old one in place.
  if (m_busy || type < 0 || type > 2) return;
  m_syncType = type;
}

// Unlike the direction, this is not held back while a sync runs, yet onRemoteFileInfoUpdated and
// the finish signal read it. Set it between syncs.
void DataSync::SetSyncFileType(const int& fileType) { m_syncFileType = fileType; }

QString DataSync::GetFileNameByType(int kind, const QString& givenName) {
  return CaseFileType::GetFileNameByType(kind, givenName);
}

int DataSync::GetFileTypeByName(const QFileInfo& file) { return CaseFileType::GetFileTypeByName(file); }

QString DataSync::MakeObjectKey(const QString& baseFolder, const QString& filePath, int kind) {
  return SyncObjectKey::MakeObjectKey(baseFolder, filePath, kind);
}

QString DataSync::GetLocalPathByKey(const QString& key, int kind, const QString& fileName) const {
  return SyncObjectKey::LocalPathByKey(key, kind, fileName, m_workFolder, m_caseFolder);
}

// True means a sync was started and its end is told by finishDataSync. That signal can come before
// this returns, when there is nothing to move.
bool DataSync::StartDataSync(QString caseId, QStringList files) {
  if (m_busy) {
    qDebug() << "It is working";
    return false;
  }
  m_busy = true;
  m_nameFilters = CaseFileType::NameFilters(m_syncFileType);
  // Counts and records of the previous sync would otherwise enter this one's result.
  m_pendingRecords.clear();
  m_recordFailures = 0;
  m_workerFailures = 0;
  m_finishPending = false;
  bool started = false;
  switch (m_syncFileType) {
    case 0:
    case 2:
    case 3:
    case 4:
      started = SyncCaseFolder(caseId);
      break;
    // For content 5 the first argument is a folder path, not a case id.
    case 1:
    case 5:
      started = SyncFileList(caseId, files);
      break;
    default:
      break;
  }
  // Only a refused start is released here; a started sync clears the flag itself, just before it
  // reports its end.
  if (!started) m_busy = false;
  return started;
}

bool DataSync::SyncCaseFolder(const QString& caseId) {
  if (caseId.isEmpty()) {
    emit triggerOnSendMsg(tr("Warning"), tr("Case ID or path is empty"));
    return false;
  }
  // The id names a folder below the work folder (IsValidCaseId logs a refusal).
  if (!IsValidCaseId(caseId)) return false;
  m_result.Reset();
  // Both folders must be set before the lists are made: local records take their object keys from
  // the work folder, and server records are resolved to paths against both.
  m_workFolder = SyncCommonMethod::GetWorkFolderPath();
  m_caseFolder = QString("%1/%2").arg(m_workFolder, caseId);
  qDebug().noquote() << Now()
                     << (m_syncType == 1 ? "--------------------this is upload file sync----------------------"
                                         : "--------------------this is download file sync----------------------");

  qDebug() << "--------------------------------start getLocalFile--------------------------------";
  m_localList = GetLocalFileList(caseId, m_caseFolder, m_syncType, m_nameFilters);
  LogRecords(m_localList);
  qDebug() << "--------------------------------start getRemoteFile--------------------------------";
  QString errorText;
  m_remoteList = GetRemoteFileList(caseId, errorText);
  LogRecords(m_remoteList);
  qDebug() << "--------------------------------start makeFileCompare-------------------------------";
  const QList<FileStat> toMove = m_fileCompare->MakeCompare(m_syncType, m_localList, m_remoteList, caseId);

  if (!toMove.isEmpty()) {
    // ReportFinish gets the success count by subtracting failures from this total, so it has to be
    // set before a worker starts.
    m_result.SetTotalCount(toMove.size());
    emit setProgressBarMaxValue(toMove.size());
    LogRecords(toMove);
    qDebug() << "--------------------------------start data sync--------------------------------";
    if (m_syncType == 1) return StartUploadWorker(toMove);
    if (m_syncType == 2) {
      emit startDownload(toMove);
      return true;
    }
    return false;
  }
  if (m_syncType == 1) {
    m_localList.clear();
    // Cleared before the signal, so that a directly connected receiver can start the next sync
    // from its slot.
    m_busy = false;
    m_result.SetSuccessCount(0);
    m_result.SetFailCount(0);
    emit finishDataSync(m_result, m_syncType, m_syncFileType);
    return true;
  }
  if (m_syncType == 2) {
    // The server has files but none needs fetching: the sync ends normally with zero moved. The
    // empty list passed on means no failures.
    if (!m_remoteList.isEmpty()) {
      m_remoteList.clear();
      onDataSyncFinished(QList<FileStat>());
      return true;
    }
    // An empty server list is either a failed request or a case without files. The text is set
    // only for the failure, so an empty text tells the second.
    emit cancelDataSync(errorText);
  }
  return false;
}

bool DataSync::SyncFileList(const QString& caseOrFolder, const QStringList& files) {
  if (files.isEmpty()) {
    qDebug() << "list is empty";
    return false;
  }
  m_result.Reset();
  QString keyBase;
  // A listed folder of content 5 is its own base for object keys; for content 1 the keys are built
  // from the work folder.
  if (m_syncFileType == 5) {
    m_caseFolder = caseOrFolder;
    keyBase = caseOrFolder;
  } else {
    if (!IsValidCaseId(caseOrFolder)) return false;
    m_workFolder = SyncCommonMethod::GetWorkFolderPath();
    m_caseFolder = QString("%1/%2").arg(m_workFolder, caseOrFolder);
    keyBase = m_workFolder;
  }
  // No caller syncs a file list in another direction.
  if (m_syncType != 1) return false;
  const QString token = RequestUploadToken();
  // Asked for before the scan, so a missing token ends the call with false and no thread is
  // started.
  if (token.isEmpty()) return false;
  // The listed files are looked for off the GUI thread: a picture's folder
  // may be large or slow (a network share).
  const QString folder = m_caseFolder;
  // The scan thread gets copies, since these members may change on this object's thread meanwhile.
  const QStringList filters = m_nameFilters;
  const int syncType = m_syncType;
  // Replacing the pointer destroys the old QThread, and destroying one that still runs aborts the
  // program.
  if (m_scanThread) m_scanThread->wait();
  m_scanThread.reset(QThread::create([this, folder, filters, syncType, keyBase, files, token] {
    const ListedScan scan = ScanListedFiles(folder, filters, syncType, keyBase, files);
    // Posting the result brings the rest back to this object's thread, where the message box and
    // the members may be used. The count is that of the whole list given, even beyond the scan's
    // limit.
    QMetaObject::invokeMethod(
        this, [this, scan, token, count = files.size()] { OnListedFilesScanned(scan, token, count); },
        Qt::QueuedConnection);
  }));
  m_scanThread->start();
  return true;
}

void DataSync::OnListedFilesScanned(const ListedScan& scan, const QString& token, int listedCount) {
  if (scan.folderMissing) ShowWorkbenchMessage(tr("Warning"), tr("Path error"), false);
  m_localList = scan.files;
  if (m_localList.isEmpty()) {
    // Started, so it must end: every listed file counts as failed.
    qWarning() << "none of the" << listedCount << "listed files was found in the folder";
    m_busy = false;
    m_result.SetTotalCount(listedCount);
    m_result.SetSuccessCount(0);
    m_result.SetFailCount(listedCount);
    emit finishDataSync(m_result, m_syncType, m_syncFileType);
    return;
  }
  // Only files that were found count: with 10 listed and 7 found, the progress bar runs to 7.
  m_result.SetTotalCount(m_localList.size());
  emit setProgressBarMaxValue(m_localList.size());
  // The queued delivery copies the list although the signal takes a reference, so the worker does
  // not share m_localList.
  emit startUpload(m_localList, token);
}

// Taken by value because startUpload needs a non-const list and the caller's is const.
bool DataSync::StartUploadWorker(QList<FileStat> files) {
  const QString token = RequestUploadToken();
  if (token.isEmpty()) return false;
  emit startUpload(files, token);
  return true;
}

// Gives an empty string for each failure: the front is in use, the request failed, or the reply
// held no token. Callers treat that as a refused start.
QString DataSync::RequestUploadToken() {
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  if (front->IsWaiting()) {
    qWarning() << "upload token: another server call still waits, no token asked";
    return QString();
  }
  if (!front->Request(ServerApi::kQiNiuToken, REQUEST_GET)) {
    qDebug().noquote() << front->GetErrorMessage();
    return QString();
  }
  const QString token = GenerateJson::ParseDataString(front->GetReplyData());
  if (token.isEmpty()) qDebug() << "token is null";
  return token;
}

FileStat DataSync::MakeLocalRecord(const QFileInfo& info, int syncType, const QString& keyBase) {
  FileStat file;
  file.fileName = info.fileName();
  file.filePath = info.filePath();
  file.fileType = GetFileTypeByName(info);
  file.fileSize = static_cast<double>(info.size());
  QDateTime modified = info.lastModified().toUTC();
  // Cuts the milliseconds, so 10:15:30.742 becomes 10:15:30 and times compare by whole seconds, in
  // UTC.
  modified.setTime(QTime(modified.time().hour(), modified.time().minute(), modified.time().second()));
  file.updateTime = modified;
  // Only an upload needs the object key; for a download the field stays as constructed.
  if (syncType == 1) file.fileUrl = MakeObjectKey(keyBase, file.filePath, file.fileType);
  return file;
}

QList<FileStat> DataSync::GetLocalFileList(const QString&, const QString& caseFolder, int syncType,
                                           const QStringList& nameFilters) {
  QList<FileStat> files;
  if (syncType == 0) return files;
  // A missing folder is an error for an upload. For a download it is created, and the walk below
  // then finds nothing.
  if (!QDir(caseFolder).exists()) {
    if (syncType == 1) {
      ShowWorkbenchMessage(tr("Warning"), tr("Path does not exist"), false);
      return files;
    }
    QDir().mkpath(caseFolder);
  }
  QDirIterator walk(caseFolder, nameFilters, QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
  while (walk.hasNext()) {
    walk.next();
    const QFileInfo info = walk.fileInfo();
    // An empty file is treated as absent, in both directions.
    if (info.size() == 0) continue;
    // The pattern of content 4 lets every .dat file through, so the name narrows it down here.
    if (m_syncFileType == 4 && !info.fileName().contains("SproutHat.dat")) continue;
    files.append(MakeLocalRecord(info, syncType, m_workFolder));
  }
  return files;
}

// Does the same scan as SyncFileList's thread, but on the caller's thread, and it may open a
// message box.
QList<FileStat> DataSync::GetFileListLocal(const QString& folder, int syncType, const QStringList& list) {
  const ListedScan scan =
      ScanListedFiles(folder, m_nameFilters, syncType, m_syncFileType == 5 ? folder : m_workFolder, list);
  if (scan.folderMissing) ShowWorkbenchMessage(tr("Warning"), tr("Path error"), false);
  return scan.files;
}

// Checks the listed paths one by one instead of walking the folder, so the cost grows with the
// list and not with the folder's contents. Results keep the order of the list.
DataSync::ListedScan DataSync::ScanListedFiles(const QString& folder, const QStringList& nameFilters, int syncType,
                                               const QString& keyBase, const QStringList& files) {
  ListedScan scan;
  if (syncType == 0) return scan;
  if (!QFileInfo(folder).isDir()) {
    scan.folderMissing = true;
    return scan;
  }
  // A trailing slash is cut so that the prefix test below doesn't look for two.
  const QString root = folder.endsWith('/') ? folder.left(folder.size() - 1) : folder;
  QSet<QString> taken;
  const int count = std::min<int>(files.size(), kMaxListedFiles);
  if (files.size() > count) qWarning() << "file-list sync: only the first" << count << "listed files are looked for";
  for (int i = 0; i < count; ++i) {
    const QString& path = files[i];
    // The added slash keeps neighbours out: root "/w/case1" does not accept "/w/case10/a.stl". A
    // path listed twice is taken once.
    if (!path.startsWith(root + '/') || taken.contains(path)) continue;
    const QStringList segments = path.mid(root.size() + 1).split('/');
    // The file name counts as a step too: "sub/a.stl" has two.
    if (segments.size() > kMaxListedDepth) continue;
    // Each step as the walk would take it: real, visible folders, then the file.
    QString current = root;
    QFileInfo info;
    bool met = true;
    for (int k = 0; k < segments.size() && met; ++k) {
      const QString& segment = segments[k];
      // A ".." could climb out of the root even though the path passed the prefix test; an empty
      // segment comes from a doubled slash.
      if (segment.isEmpty() || segment == "." || segment == "..") {
        met = false;
        break;
      }
      current += '/' + segment;
      info = QFileInfo(current);
      const bool last = k + 1 == segments.size();
      // Links are refused at each step, not just at the file, because a linked folder could lead
      // elsewhere.
      met = !info.isSymLink() && !info.isHidden() && (last ? info.isFile() : info.isDir());
    }
    if (!met || info.size() == 0 || !QDir::match(nameFilters, info.fileName())) continue;
    taken.insert(path);
    scan.files.append(MakeLocalRecord(info, syncType, keyBase));
  }
  return scan;
}

// Returns an empty list both on failure and for a case without files; only a failure sets
// errorText.
QList<FileStat> DataSync::GetRemoteFileList(const QString& caseId, QString& errorText) {
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  if (front->IsWaiting()) {
    // The front serves one call at a time; its last error belongs to another.
    errorText = tr("Another server call is still running, please try again");
    qDebug().noquote() << errorText;
    return QList<FileStat>();
  }
  if (!front->Request(ServerApi::WithCaseId(ServerApi::kPcFiles, caseId), REQUEST_GET)) {
    errorText = front->GetErrorMessage();
    qDebug().noquote() << errorText;
    return QList<FileStat>();
  }
  QList<FileStat> files = GenerateJson::ParseRemoteFileList(front->GetReplyData());
  for (FileStat& file : files) {
    // Nothing of the server's is trusted as a path: a refused record keeps
    // no path and counts as failed if chosen.
    SyncObjectKey::ResolveRemoteRecord(file, m_workFolder, m_caseFolder);
    if (file.filePath.isEmpty()) qWarning().noquote() << "refused server file record:" << file.fileUrl;
  }
  return files;
}

void DataSync::onDataSyncFinished(QList<FileStat> dataSynList) {
  // The list holds the files the worker could not move, so its size is the failure count.
  m_workerFailures = dataSynList.size();
  m_finishPending = true;
  // A file record still being saved decides its file's count.
  if (!m_savingRecords) ReportFinish();
}

void DataSync::ReportFinish() {
  // Both the worker's end and the end of record saving call this. The flag lets the report out
  // only after the worker has finished, and once.
  if (!m_finishPending) return;
  m_finishPending = false;
  m_busy = false;
  const int failures = m_workerFailures + m_recordFailures;
  m_result.SetFailCount(failures);
  // With a total of 8, one file not moved and two records not saved, 3 count as failed and 5 as
  // done.
  m_result.SetSuccessCount(m_result.GetTotalCount() - failures);
  emit finishDataSync(m_result, m_syncType, m_syncFileType);
}

void DataSync::onRemoteFileInfoUpdated(int, QByteArray data) {
  // Records are saved only for uploads of contents 2, 3 and 4; for others the data is dropped.
  if (m_syncType != 1 || (m_syncFileType != 2 && m_syncFileType != 3 && m_syncFileType != 4)) return;
  m_pendingRecords.append(data);
  // Records that arrive while one is being saved wait their turn: the
  // request front serves one call at a time.
  if (!m_savingRecords) SaveQueuedRecords();
}

void DataSync::SaveQueuedRecords() {
  // Stays set when the saving is put off below. New records then only join the queue, and
  // onDataSyncFinished holds back its report.
  m_savingRecords = true;
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  if (front->IsWaiting()) {
    // Another call waits below on the stack (a list's load while the user
    // left the case): each try would be refused, and waiting here would
    // hold that call. The records are saved once it returned; the end of
    // the sync waits for them.
    if (!m_recordsDeferred) {
      m_recordsDeferred = true;
      connect(front, &NetworkRequestFrame::requestFinished, this, &DataSync::OnFrontFree, Qt::QueuedConnection);
    }
    return;
  }
  // The list is read afresh each round, because SaveRecord runs an event loop in which more
  // records can arrive.
  while (!m_pendingRecords.isEmpty()) {
    const QByteArray data = m_pendingRecords.takeFirst();
    // Stored but never recorded, the server would not list the file.
    if (!SaveRecord(data)) ++m_recordFailures;
  }
  // Must be cleared before the report, whose receivers may start another sync. If the worker has
  // not finished yet, the report does nothing and comes later from onDataSyncFinished.
  m_savingRecords = false;
  ReportFinish();
}

void DataSync::OnFrontFree() {
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  if (front->IsWaiting()) return;  // taken again meanwhile: its end comes too
  // Disconnected before saving, since the saves use the same front and their own finish signals
  // would call this again.
  disconnect(front, &NetworkRequestFrame::requestFinished, this, &DataSync::OnFrontFree);
  m_recordsDeferred = false;
  SaveQueuedRecords();
}

// Returns only after success or the last failed try, but events keep being handled meanwhile. The
// m_savingRecords flag stops a record arriving then from starting a second save.
bool DataSync::SaveRecord(const QByteArray& data) {
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  for (int attempt = 0; attempt < kRecordAttempts; ++attempt) {
    if (front->Request(ServerApi::kSaveCaseFiles, REQUEST_POST, data)) {
      qDebug().noquote() << "Upload File Success-----------------------" + Now();
      return true;
    }
    qDebug().noquote() << "Upload File Error:" + front->GetErrorMessage();
    // A local event loop instead of a sleep keeps the window responsive and lets the workers'
    // queued signals through during the pause.
    QEventLoop wait;
    QTimer::singleShot(100, &wait, &QEventLoop::quit);
    const LocalWaitScope counted;
    wait.exec();
  }
  return false;
}
