#pragma once

#include <QString>
#include <QUrl>

#include "net/FileStat.h"

// Object keys of case files and the local paths they come back to.
//
// A key made here is "<path below the base folder>-<kind>-<uuid>", the path
// beginning with "/". Keys from the server are parsed from the right: when
// one ends in "-<decimal kind>-<36-character uuid>" the path is what comes
// before, otherwise the whole key is the path (plan files and gum copies may
// hold "-" in their names). A path from the server is accepted only when it
// has no "..", "." or empty segment, no drive letter, backslash or control
// character, and lies inside the case folder; otherwise the local path is
// empty and nothing may be written for the record.
class SyncObjectKey {
 public:
  static QString MakeObjectKey(const QString& baseFolder, const QString& filePath, int kind);
  // The path part of a key (see above).
  static QString PathOfKey(const QString& key);
  // The local path of a stored file, empty when refused. Kinds 1 and 2 keep
  // their fixed names in the case folder whatever the key says.
  static QString LocalPathByKey(const QString& key, int kind, const QString& fileName, const QString& workFolder,
                                const QString& caseFolder);
  // Fills fileName (from the kind) and filePath of a record of the server's
  // file list; filePath stays empty when the key, the name or the download
  // URL is refused.
  static void ResolveRemoteRecord(FileStat& file, const QString& workFolder, const QString& caseFolder);
  // A single file name from the server: not empty, not "." or "..", no
  // separator, drive colon or control character.
  static bool IsSafeFileName(const QString& name);
  // An absolute http(s) URL with a host and no user part.
  static bool IsDownloadUrl(const QString& url);
};
