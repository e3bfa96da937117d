#pragma once

#include <QByteArray>
#include <QObject>
#include <QRunnable>

#include "FileStat.h"

namespace update {

// Fetches one file and leaves it, checked, beside its target as
// "<target>Temp", stamped with the record's time. The target itself is never
// touched here: putting files in place is FilePlacement's second phase.
// Fails, leaving no temporary file, when the record has no valid digest and
// size, the body is empty, longer or shorter than its size, or its SHA-256
// differs.
class DownloadTask : public QObject, public QRunnable {
  Q_OBJECT

 public:
  explicit DownloadTask(const FileStat& fileStat, QObject* parent = nullptr);

  void run() override;
  // The installer road relays the percent of its one download, emitted on
  // the thread that runs the task.
  void SetRelayProgress(bool relay) { m_relayProgress = relay; }

  static void MakeParentDir(const QString& targetPath);
  // Writes the body to "<target>Temp"; true when all of it is on the disk.
  static bool WriteTempFile(const QByteArray& body, const QString& targetPath);
  // Times of the temporary file of `fileStat`: modification = updateTime,
  // access = 2002-01-15 12:00:00 local time. False when they could not be set.
  static bool SetFileTime(const FileStat& fileStat);
  // True for 64 lower-case hex digits.
  static bool IsDigest(const QString& text);

 signals:
  void triggerOnDownloadProgress(qint64 precentValue);
  void triggerOnFinishDownload(bool successful, update::FileStat fileStat);

 private:
  bool Fetch();

  FileStat m_fileStat;
  bool m_relayProgress = false;
};

}  // namespace update
