#include "net/DownloadThread.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThreadPool>

#include "net/NetworkRequestFrame.h"
#include "net/ReplyLimit.h"
#include "net/SyncObjectKey.h"

void DownloadThread::onDownloadStart(QList<FileStat> downloadFileList) {
  {
    QMutexLocker lock(&m_mutex);
    m_failedList.clear();
    m_totalCount = downloadFileList.size();
    m_finishedCount = 0;
  }
  if (downloadFileList.isEmpty()) return;
  QThreadPool pool;
  pool.setMaxThreadCount(kMaxParallel);
  for (const FileStat& file : downloadFileList) {
    auto* task = new DownloadTask(file);
    connect(task, &DownloadTask::triggerOnFinishDownload, this, &DownloadThread::onDownloadFinished,
            Qt::DirectConnection);
    pool.start(task);
  }
  pool.waitForDone();
}

void DownloadThread::onDownloadFinished(bool successful, FileStat fileStat) {
  QMutexLocker lock(&m_mutex);
  emit triggerOnRefreshProgressBar();
  ++m_finishedCount;
  if (!successful) m_failedList.append(fileStat);
  if (m_finishedCount == m_totalCount) emit tirggerOnFinishDownload(m_failedList);
}

void DownloadTask::run() { emit triggerOnFinishDownload(Fetch(), m_fileStat); }

bool DownloadTask::Fetch() {
  const QString path = m_fileStat.filePath;
  if (path.isEmpty() || !SyncObjectKey::IsDownloadUrl(m_fileStat.fileUrlQiNiu)) return false;
  QDir().mkpath(QFileInfo(path).absolutePath());
  // Streamed to a temporary file, so at most one piece of each of the ten
  // parallel files is held in memory; the old file stays unless all came.
  QString error;
  if (!NetworkRequestFrame::GetInstance()->DownloadToFile(m_fileStat.fileUrlQiNiu, path,
                                                          ReplyLimit::ObjectBound(m_fileStat.announcedSize), &error)) {
    qWarning().noquote() << "download of" << m_fileStat.fileName << "failed:" << error;
    return false;
  }
  // From the UTC instant, so the time is right in every zone and season.
  QFile file(path);
  const bool timed =
      file.open(QIODevice::ReadWrite) && file.setFileTime(m_fileStat.updateTime, QFileDevice::FileModificationTime) &&
      file.setFileTime(QDateTime(QDate(2002, 1, 15), QTime(12, 0), Qt::LocalTime), QFileDevice::FileAccessTime);
  qDebug().noquote() << (timed ? "modify time successfully" : "modify time failed") << path;
  return true;
}
