/*
 * Joins the work-folder setting and a case id into a path, caching nothing.
 */
#include "net/SyncCommonMethod.h"

#include "IniSetting.h"

QString SyncCommonMethod::GetWorkFolderPath() { return IniSetting::GetWorkFolder(); }

QString SyncCommonMethod::GetCaseFolderPath(const QString& caseId) {
  return QString("%1/%2").arg(GetWorkFolderPath(), caseId);
}
