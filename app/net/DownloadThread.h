#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QRunnable>

#include "net/FileStat.h"

// Download worker of a DataSync, living on its download thread. One batch
// runs one DownloadTask per file on a pool of at most 10 threads and returns
// when all are done; the finish signal comes exactly once per non-empty
// batch, after the last file, with every failed record.
class DownloadThread : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxParallel = 10;

 signals:
  void tirggerOnFinishDownload(QList<FileStat> downloadFailedList);
  void triggerOnRefreshProgressBar();

 public slots:
  // Called from the pool thread that ran the file's task.
  void onDownloadFinished(bool successful, FileStat fileStat);
  void onDownloadStart(QList<FileStat> downloadFileList);

 private:
  QMutex m_mutex;  // guards the three below
  QList<FileStat> m_failedList;
  int m_finishedCount = 0;
  int m_totalCount = 0;
};

// One file: streamed by its URL into a temporary file that replaces the old
// file only when the whole body came within the size the file list announced
// (with a margin), its times set from the UTC instant of updateTime. A record
// without a local path fails untouched.
class DownloadTask : public QObject, public QRunnable {
  Q_OBJECT

 public:
  explicit DownloadTask(const FileStat& fileStat) : m_fileStat(fileStat) {}
  void run() override;

 signals:
  void triggerOnFinishDownload(bool successful, FileStat fileStat);

 private:
  bool Fetch();

  FileStat m_fileStat;
};
