#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Result of one synchronisation, passed by reference with finishDataSync.
// Placeholder: the per-file results come with the data sync.
class DataSyncResult {
 public:
  int GetFailCount() const { return failCount_; }
  void SetFailCount(int count) { failCount_ = count; }

 private:
  int failCount_ = 0;
};

// Case-file synchronisation with the server (type 1 upload, anything else
// download; file type 1 a file list, 2 the case folder, 4 eruption-cap data).
// Placeholder: it keeps what it is asked and transfers nothing; the
// workers, the server listing and the transfers come with the data sync.
class DataSync : public QObject {
  Q_OBJECT

 public:
  explicit DataSync(QObject* parent = nullptr) : QObject(parent) {}

  void SetSyncType(int type);
  void SetSyncFileType(const int& fileType);
  void StartDataSync(QString caseId, QStringList files);
  QStringList GetSyncFileList() const { return files_; }
  int GetSyncType() const { return syncType_; }
  int GetSyncFileType() const { return syncFileType_; }
  // The case of the last sync started, and how many were started.
  QString GetSyncCaseId() const { return caseId_; }
  int GetStartCount() const { return startCount_; }

 signals:
  void finishDataSync(DataSyncResult& result, const int& syncType, const int& syncFileType);
  void refreshProgressBar();
  void setProgressBarMaxValue(int value);

 private:
  int syncType_ = 0;
  int syncFileType_ = 0;
  QStringList files_;
  QString caseId_;
  int startCount_ = 0;
};
