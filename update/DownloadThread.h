#pragma once

#include <QList>
#include <QMutex>
#include <QObject>

#include "FileStat.h"

namespace update {

// The download coordinator on the update service's worker thread: a list on a
// pool of at most 10 threads with one final report, or one installer file on
// the worker thread itself with its percent relayed.
class DownloadThread : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxParallel = 10;

  explicit DownloadThread(QObject* parent = nullptr);

 signals:
  void tirggerOnFinishDownload(QList<update::FileStat> downloadFailedList);
  void triggerOnDownloadProgress(qint64 precent);
  void triggerOnRefreshProgressBar();
  void triggerOnDownloadFinished(bool successful, update::FileStat fileStat);

 public slots:
  void onDownloadFinished(bool successful, update::FileStat fileStat);
  void onDownloadStart(QList<update::FileStat> downloadFileList);
  void onDownloadStartFile(update::FileStat downloadFile);

 private:
  QList<FileStat> m_failedList;
  int m_finishedCount = 0;
  int m_totalCount = 0;
  QMutex m_mutex;
};

}  // namespace update
