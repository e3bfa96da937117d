/*
 * Downloads one record's file to a temporary file beside its target and reports the outcome by
 * signal. run calls Fetch, which checks the record, makes the folder, gets the body and writes it,
 * then reads the file back from disk to compare size and SHA-256 before stamping its times.
 * Signals are emitted on the thread that calls run, so directly connected slots run there too.
 */
#include "DownloadTask.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "FilePlacement.h"
#include "NetworkRequestFrame.h"
#include "core/SafeFileWriter.h"

namespace update {
namespace {

// Digest of a file, read at most `limit` + 1 bytes; empty when unreadable or too long.
QByteArray FileDigest(const QString& path, qint64 limit, qint64* size) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  *size = 0;
  while (!file.atEnd()) {
    const QByteArray chunk = file.read(1 << 20);
    if (chunk.isEmpty()) break;
    *size += chunk.size();
    // The chunk is counted before it is hashed, so a file longer than the record ends here: with a
    // limit of 10, a 12-byte file sets size to 12 and returns an empty digest.
    if (*size > limit) return QByteArray();
    hash.addData(chunk);
  }
  return hash.result().toHex();
}

}  // namespace

DownloadTask::DownloadTask(const FileStat& fileStat, QObject* parent) : QObject(parent), m_fileStat(fileStat) {}

bool DownloadTask::IsDigest(const QString& text) {
  // Upper-case digits are refused because toHex writes lower-case ones and Fetch compares the two
  // digests byte for byte.
  static const QRegularExpression pattern("^[0-9a-f]{64}$");
  return pattern.match(text).hasMatch();
}

void DownloadTask::run() {
  const bool ok = Fetch();
  // Sent once per run for failure as well as success, since DownloadThread counts finished tasks
  // and not successful ones.
  emit triggerOnFinishDownload(ok, m_fileStat);
}

bool DownloadTask::Fetch() {
  const QString target = m_fileStat.filePath;
  if (target.isEmpty()) return false;
  // Without the server's digest and size nothing can be checked, so nothing is fetched.
  if (!IsDigest(m_fileStat.sha256) || m_fileStat.fileSize <= 0) {
    qWarning() << "no digest or size for" << m_fileStat.fileName;
    return false;
  }
  MakeParentDir(target);
  // The percent is emitted here, on the thread that runs the task and while
  // it runs: the task has one owner thread, and no other thread touches it.
  std::function<void(qint64)> progress;
  if (m_relayProgress) progress = [this](qint64 percent) { emit triggerOnDownloadProgress(percent); };
  const QByteArray body =
      NetworkRequestFrame::GetInstance().GetUrlContent(m_fileStat.fileUrlQiNiu, false, m_fileStat.fileSize, progress);
  if (body.isEmpty() || !WriteTempFile(body, target)) return false;

  const QString temp = FilePlacement::TempPath(target);
  // FileDigest leaves the size untouched when the file cannot be opened, so it starts at 0, which
  // the positive fileSize can never equal.
  qint64 size = 0;
  const QByteArray digest = FileDigest(temp, m_fileStat.fileSize, &size);
  if (size != m_fileStat.fileSize || digest != m_fileStat.sha256.toLatin1()) {
    qWarning() << "digest or size differs, discarded:" << m_fileStat.fileName;
    QFile::remove(temp);
    return false;
  }
  // The times do not decide the outcome: a record without a valid updateTime still succeeds and is
  // only logged.
  if (SetFileTime(m_fileStat)) {
    qDebug() << "modify time successfully";
  } else {
    qDebug() << "modify time failed";
  }
  return true;
}

void DownloadTask::MakeParentDir(const QString& targetPath) {
  if (targetPath.isEmpty()) return;
  const QString folder = QFileInfo(targetPath).absolutePath();
  if (!QFileInfo::exists(folder)) QDir().mkpath(folder);
}

bool DownloadTask::WriteTempFile(const QByteArray& body, const QString& targetPath) {
  if (targetPath.isEmpty() || body.isEmpty()) return false;
  const QString temp = FilePlacement::TempPath(targetPath);
  SafeFileWriter writer(temp.toUtf8().toStdString());
  if (!writer.IsOpen()) {
    qWarning() << "File open failed:" << temp;
    return false;
  }
  writer.Stream().write(body.constData(), body.size());
  if (!writer.Commit()) {
    qWarning() << "Write failed, expected:" << body.size() << "path:" << temp;
    return false;
  }
  return true;
}

bool DownloadTask::SetFileTime(const FileStat& fileStat) {
  if (!fileStat.updateTime.isValid()) return false;
  // The stamp goes on the temporary file because the later rename over the target keeps its
  // modification time. setFileTime needs the file to be open.
  QFile file(FilePlacement::TempPath(fileStat.filePath));
  if (!file.open(QIODevice::ReadWrite)) return false;
  const QDateTime modified = fileStat.updateTime.toUTC();
  const QDateTime accessed(QDate(2002, 1, 15), QTime(12, 0, 0), Qt::LocalTime);
  qDebug() << "file time:" << modified.toLocalTime().toString("yyyy-MM-dd hh:mm:ss") << fileStat.filePath;
  const bool ok = file.setFileTime(modified, QFileDevice::FileModificationTime) &&
                  file.setFileTime(accessed, QFileDevice::FileAccessTime);
  file.close();
  return ok;
}

}  // namespace update
