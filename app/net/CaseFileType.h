#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

// Kind numbers of case files ("fileKeyId" on the server) and the name
// patterns of each sync content. The kind decides a downloaded file's local
// name: fixed names for most kinds, the server's name for kinds 13-22.
class CaseFileType {
 public:
  // The local name of a kind; for kinds 13-22 `givenName` (the server's name)
  // unchanged; "Undefine" for kinds that name no file.
  static QString GetFileNameByType(int kind, const QString& givenName);
  // The kind of a local file from its name and suffix; 0 when no kind fits.
  static int GetFileTypeByName(const QFileInfo& file);
  // True for the kinds whose local name is the server's name.
  static bool TakesServerName(int kind) { return kind >= 13 && kind <= 22; }

  // The file-name patterns of a sync content (SyncFileType); none for an
  // unknown content.
  static QStringList NameFilters(int syncFileType);
};
