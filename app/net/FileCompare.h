#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "net/FileStat.h"

// Chooses the files a sync moves. Two records stand for the same file when
// their fileName texts are equal; a matched record is removed from the other
// list so it cannot match twice. Times only, no checksums.
//  Upload: a local file newer than the server's copy, or one the server lacks
//  (kind not 0); s0.stl/x0.stl go up under the server's name. Each chosen
//  record gets its "saveCaseFiles" body.
//  Download: a server file newer than or as new as the local one (the server
//  gives no size, so equal times fetch again), or one missing locally (kind
//  not 0).
class FileCompare : public QObject {
  Q_OBJECT

 public:
  QList<FileStat> MakeCompare(const int& syncType, QList<FileStat>& localList, QList<FileStat>& remoteList,
                              const QString& caseId);
};
