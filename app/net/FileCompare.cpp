/*
 * Decides which files a sync has to move. Records are paired by fileName, then their times are
 * compared in the direction of syncType; any other type chooses nothing. Both lists belong to the
 * caller and shrink as files are chosen.
 */
#include "net/FileCompare.h"

#include "net/GenerateJson.h"

namespace {

int FirstNamed(const QList<FileStat>& list, const QString& name) {
  for (int i = 0; i < list.size(); ++i)
    if (list[i].fileName == name) return i;
  return -1;
}

}  // namespace

QList<FileStat> FileCompare::MakeCompare(const int& syncType, QList<FileStat>& localList, QList<FileStat>& remoteList,
                                         const QString& caseId) {
  QList<FileStat> chosen;
  if (syncType == 1) {
    for (const FileStat& local : localList) {
      const int match = FirstNamed(remoteList, local.fileName);
      if (match < 0) {
        if (local.fileType != 0) chosen.append(local);
        continue;
      }
      const FileStat& remote = remoteList[match];
      if (remote.updateTime < local.updateTime) {
        FileStat file = local;
        // Read webName before removeAt below, because `remote` refers into that list.
        if (file.fileType == 1 || file.fileType == 2) file.fileName = remote.webName;
        chosen.append(file);
        remoteList.removeAt(match);
      }
    }
    // Built last, so the body carries the server's name where the loop changed it.
    for (FileStat& file : chosen) file.jsonData = GenerateJson::BuildSaveCaseFilesJson(caseId, file);
  } else if (syncType == 2) {
    for (const FileStat& remote : remoteList) {
      const int match = FirstNamed(localList, remote.fileName);
      if (match < 0) {
        if (remote.fileType != 0) chosen.append(remote);
        continue;
      }
      const FileStat& local = localList[match];
      if (local.updateTime < remote.updateTime ||
          (local.updateTime == remote.updateTime && local.fileSize != remote.fileSize)) {
        chosen.append(remote);
        // Only a chosen file's match is removed; one already up to date stays listed.
        localList.removeAt(match);
      }
    }
  }
  return chosen;
}
