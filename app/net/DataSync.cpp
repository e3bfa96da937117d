#include "net/DataSync.h"

#include "PanelTrace.h"

void DataSync::SetSyncType(int type) {
  PanelTrace("DataSync::SetSyncType", type);
  syncType_ = type;
}

void DataSync::SetSyncFileType(const int& fileType) {
  PanelTrace("DataSync::SetSyncFileType", fileType);
  syncFileType_ = fileType;
}

void DataSync::StartDataSync(QString caseId, QStringList files) {
  PanelTrace("DataSync::StartDataSync", caseId, files);
  files_ = files;
}
