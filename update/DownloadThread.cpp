/*
 * Runs downloads either as a group or singly. A list goes to a local pool, one task per record,
 * and each finish signal calls onDownloadFinished directly on the pool's thread, where the mutex
 * guards the counters and the failed list. onDownloadStart blocks until the pool has drained. A
 * single file runs in place and leaves those counters alone.
 */
#include "DownloadThread.h"

#include <QMutexLocker>
#include <QThreadPool>

#include "DownloadTask.h"

namespace update {

DownloadThread::DownloadThread(QObject* parent) : QObject(parent) {}

void DownloadThread::onDownloadStart(QList<FileStat> downloadFileList) {
  {
    QMutexLocker lock(&m_mutex);
    m_failedList.clear();
    // The total is set before any task starts, because early tasks can finish while later ones are
    // still being queued.
    m_totalCount = downloadFileList.size();
    m_finishedCount = 0;
  }
  QThreadPool pool;
  pool.setMaxThreadCount(kMaxParallel);
  for (const FileStat& record : downloadFileList) {
    auto* task = new DownloadTask(record);
    task->setAutoDelete(true);
    connect(task, &DownloadTask::triggerOnFinishDownload, this, &DownloadThread::onDownloadFinished,
            Qt::DirectConnection);
    pool.start(task);
  }
  pool.waitForDone();
}

void DownloadThread::onDownloadFinished(bool successful, FileStat fileStat) {
  // Counting, recording and the completion test are one step, so exactly one
  // task sends the final report and no failure is lost.
  QMutexLocker lock(&m_mutex);
  emit triggerOnRefreshProgressBar();
  ++m_finishedCount;
  if (!successful) m_failedList.append(fileStat);
  if (m_finishedCount == m_totalCount) emit tirggerOnFinishDownload(m_failedList);
}

void DownloadThread::onDownloadStartFile(FileStat downloadFile) {
  DownloadTask task(downloadFile);
  task.setAutoDelete(false);
  task.SetRelayProgress(true);
  connect(&task, &DownloadTask::triggerOnDownloadProgress, this, &DownloadThread::triggerOnDownloadProgress,
          Qt::DirectConnection);
  connect(&task, &DownloadTask::triggerOnFinishDownload, this, &DownloadThread::triggerOnDownloadFinished,
          Qt::DirectConnection);
  task.run();
}

}  // namespace update
