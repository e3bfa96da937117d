#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

// One case file taking part in a sync between the case folder, the server's
// file records and object storage.
struct FileStat {
  QString fileName;           // local name (remote records: the name its kind gives)
  QString webName;            // the server's name of the file; empty in local records
  QString filePath;           // absolute local path
  QDateTime updateTime;       // modification time
  double fileSize = 0;        // bytes; 0 for remote records
  QString fileUrl;            // object key
  QByteArray jsonData;        // body of "case/client/saveCaseFiles" for this file
  QString fileUrlQiNiu;       // absolute download URL of the stored file
  int fileType = 0;           // CaseFileType
  int errorCode = 0;          // storage service's code of a failed upload
  qint64 announcedSize = -1;  // remote records: the size the file list gave, -1 none; bounds the download
};

Q_DECLARE_METATYPE(FileStat)
