#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include "net/FileStat.h"

// Upload worker of a DataSync, living on its upload thread: puts the files
// one after the other into object storage (one ObjectStoreClient per file).
// A file counts as stored only when the store answers 200 with the key that
// was sent; every other file goes to the failure list with the store's code.
class UploadThread : public QObject {
  Q_OBJECT

 signals:
  void triggerOnRefreshProgressBar();
  void triggerOnFinishUpload(QList<FileStat> uploadFailedList);
  // After each stored file: count 0 and the file's "saveCaseFiles" body.
  void triggerOnUpdateRemoteFileInfo(int count, QByteArray data);

 public slots:
  void onUploadStart(QList<FileStat>& uploadFileList, QString token);

 private:
  QList<FileStat> m_failedList;
};
