#pragma once

#include <QObject>
#include <QString>

// Where case folders live, shared by the data sync and the case list. Reads
// the work-folder setting on every call; creates no folder.
class SyncCommonMethod : public QObject {
  Q_OBJECT

 public:
  // The work folder (IniSetting::GetWorkFolder).
  static QString GetWorkFolderPath();
  // "<work folder>/<case id>".
  static QString GetCaseFolderPath(const QString& caseId);
};
