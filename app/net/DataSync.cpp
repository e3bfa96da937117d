#include "net/DataSync.h"

#include "WorkbenchLog.h"

void DataSync::SetSyncType(int type) {
  qCInfo(lcPlaceholder) << "DataSync: sync type" << type;
  syncType_ = type;
}

void DataSync::SetSyncFileType(const int& fileType) {
  qCInfo(lcPlaceholder) << "DataSync: sync file type" << fileType;
  syncFileType_ = fileType;
}

void DataSync::StartDataSync(QString caseId, QStringList files) {
  qCInfo(lcPlaceholder) << "DataSync: transfers nothing yet for case" << caseId << "files" << files.size();
  caseId_ = caseId;
  files_ = files;
  ++startCount_;
}
