#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

namespace update {

// One file the server offers: a changed file of the installation, or the
// installer. The digest and size are the server's; a body is accepted only
// when both match.
struct FileStat {
  QString fileName;      // name of the target (the checked webName)
  QString webName;       // the server's name of the file
  QString filePath;      // the server's folder, then the absolute target
  QDateTime updateTime;  // modification time to stamp
  QString fileUrl;       // object key
  QString fileUrlQiNiu;  // download URL
  int fileType = 0;
  QString sha256;        // 64 lower-case hex digits; empty when the server sent none
  qint64 fileSize = -1;  // bytes; -1 when the server sent none
};

}  // namespace update

Q_DECLARE_METATYPE(update::FileStat)
Q_DECLARE_METATYPE(QList<update::FileStat>)
