#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

#include "net/DataSyncResult.h"
#include "net/FileStat.h"

class DownloadThread;
class FileCompare;
class UploadThread;

// SyncType: 0 none, 1 upload, 2 download.
// SyncFileType: 0 case data (download), 1 plan files (given list),
// 2 segmentation data, 3 models and plan files, 4 eruption-cap data,
// 5 avatar image (given list in a given folder). 2, 3 and 4 are recorded
// with the server ("case/client/saveCaseFiles") after each stored file.
//
// Copies the files of one case between its folder and object storage. Lives
// on the GUI thread; the upload and download workers run on two threads of
// their own and are reached only through queued signals. Each sync ends with
// exactly one finishDataSync (counts final: sent after the last file record
// returned), or a cancelDataSync for a download the server has no files for,
// or neither when StartDataSync returned false. The destructor waits for a
// running batch.
class DataSync : public QObject {
  Q_OBJECT

 public:
  explicit DataSync(QObject* parent = nullptr);
  ~DataSync() override;

  // Stored only when no sync runs and the value is 0, 1 or 2.
  void SetSyncType(int type);
  void SetSyncFileType(const int& fileType);
  // A case id for the contents 0-4, the folder of the files for content 5;
  // `files` (absolute paths) for the contents 1 and 5.
  bool StartDataSync(QString caseId, QStringList files);
  // The local records of the last scan (after a content-1 or 5 upload their
  // fileUrl is the object key the caller passes on).
  QList<FileStat> GetSyncFileList() const { return m_localList; }
  // A sync runs: from its start until its end is reported.
  bool IsBusy() const { return m_busy; }

  static QString GetFileNameByType(int kind, const QString& givenName);
  static int GetFileTypeByName(const QFileInfo& file);
  static QString MakeObjectKey(const QString& baseFolder, const QString& filePath, int kind);
  // Against the work and case folder of the current sync; empty when refused.
  QString GetLocalPathByKey(const QString& key, int kind, const QString& fileName) const;

  // The local records of a case-folder sync (keys made against the work
  // folder of the last sync), of a file-list sync, and the server's records.
  QList<FileStat> GetLocalFileList(const QString& caseId, const QString& caseFolder, int syncType,
                                   const QStringList& nameFilters);
  QList<FileStat> GetFileListLocal(const QString& folder, int syncType, const QStringList& files);
  QList<FileStat> GetRemoteFileList(const QString& caseId, QString& errorText);

  // What the scan of a file-list sync finds: the listed files that lie below
  // `folder` as the walk of the folder would meet them (real folders and
  // files, no links, nothing hidden, a name matching `nameFilters`, not
  // empty), in the order listed. It visits only the listed paths (at most
  // kMaxListedFiles, each at most kMaxListedDepth levels below the folder),
  // never the rest of the folder's tree, and touches no state: the sync runs
  // it off the GUI thread.
  struct ListedScan {
    QList<FileStat> files;
    bool folderMissing = false;
  };
  static constexpr int kMaxListedFiles = 10000;
  static constexpr int kMaxListedDepth = 32;
  static ListedScan ScanListedFiles(const QString& folder, const QStringList& nameFilters, int syncType,
                                    const QString& keyBase, const QStringList& files);

 signals:
  void startUpload(QList<FileStat>& uploadFileList, QString token);
  void startDownload(QList<FileStat> downloadFileList);
  void refreshProgressBar();
  void setProgressBarMaxValue(int value);
  void finishDataSync(DataSyncResult& dataSyncResult, const int& syncType, const int& syncFileType);
  void cancelDataSync(QString errorMsg);
  void triggerOnSendMsg(QString type, QString msg);

 public slots:
  void onDataSyncFinished(QList<FileStat> dataSynList);
  void onRemoteFileInfoUpdated(int count, QByteArray data);

 private:
  void ConnectWorkers();
  bool SyncCaseFolder(const QString& caseId);
  bool SyncFileList(const QString& caseOrFolder, const QStringList& files);
  static FileStat MakeLocalRecord(const QFileInfo& info, int syncType, const QString& keyBase);
  // Goes on with a file-list upload once its scan is done.
  void OnListedFilesScanned(const ListedScan& scan, const QString& token, int listedCount);
  QString RequestUploadToken();
  bool StartUploadWorker(QList<FileStat> files);
  // Saves the queued file records one after the other, then reports a
  // finish that arrived meanwhile.
  void SaveQueuedRecords();
  // The front is free again after the call that held it returned.
  void OnFrontFree();
  bool SaveRecord(const QByteArray& data);
  void ReportFinish();

  int m_syncType = 0;
  int m_syncFileType = 0;
  bool m_busy = false;
  QList<FileStat> m_localList;
  QList<FileStat> m_remoteList;
  QString m_caseFolder;
  QString m_workFolder;
  QStringList m_nameFilters;
  DataSyncResult m_result;

  QList<QByteArray> m_pendingRecords;
  bool m_savingRecords = false;
  bool m_recordsDeferred = false;  // waiting for another call to return
  int m_recordFailures = 0;
  bool m_finishPending = false;
  int m_workerFailures = 0;

  std::shared_ptr<FileCompare> m_fileCompare;
  std::shared_ptr<UploadThread> m_uploadWorker;
  std::shared_ptr<DownloadThread> m_downloadWorker;
  QThread m_uploadThread;
  QThread m_downloadThread;
  std::unique_ptr<QThread> m_scanThread;  // the last file-list scan
};
