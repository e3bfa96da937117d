/*
 * Turns local file paths into storage keys and keys from the server's file list back into local
 * paths. On the way back ResolveRemoteRecord sets the file name first, since LocalPathByKey needs
 * it, and that method then cuts the key's suffix and tests the remaining path step by step. A
 * refusal shows as an empty path, not as an error.
 */
#include "net/SyncObjectKey.h"

#include <QDir>
#include <QRegularExpression>
#include <QUuid>

#include "net/CaseFileType.h"

namespace {

// Backslashes are refused because paths are split at "/" alone, so "a\..\b" would pass the segment
// test as one name.
bool HasUnsafeCharacter(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == '\\' || c == ':') return true;
  return false;
}

}  // namespace

QString SyncObjectKey::MakeObjectKey(const QString& baseFolder, const QString& filePath, int kind) {
  QString relative = filePath;
  // With base "D:/work", file "D:/work/12/a.stl" and kind 3 the key is "/12/a.stl-3-" plus the
  // uuid; a base ending in "/" would cost the key its leading slash.
  relative.remove(baseFolder, Qt::CaseSensitive);
  const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
  return QString("%1-%2-%3").arg(relative).arg(kind).arg(uuid);
}

QString SyncObjectKey::PathOfKey(const QString& key) {
  static const QRegularExpression suffix(
      "-[0-9]+-[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$");
  // "/7/plan-2.json-5-" plus a uuid yields "/7/plan-2.json", as the pattern is tied to the end of
  // the key.
  const QRegularExpressionMatch match = suffix.match(key);
  return match.hasMatch() ? key.left(match.capturedStart()) : key;
}

bool SyncObjectKey::IsSafeFileName(const QString& name) {
  return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !HasUnsafeCharacter(name);
}

bool SyncObjectKey::IsDownloadUrl(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  return parsed.isValid() && (scheme == "http" || scheme == "https") && !parsed.host().isEmpty() &&
         parsed.userInfo().isEmpty();
}

QString SyncObjectKey::LocalPathByKey(const QString& key, int kind, const QString& fileName, const QString& workFolder,
                                      const QString& caseFolder) {
  if (workFolder.isEmpty() || caseFolder.isEmpty()) return QString();
  if (kind == 1 || kind == 2) return QString("%1/%2").arg(caseFolder, fileName);
  if (CaseFileType::TakesServerName(kind) && !IsSafeFileName(fileName)) return QString();

  const QString path = PathOfKey(key);
  // The path of a key made by MakeObjectKey begins with "/".
  if (!path.startsWith('/') || HasUnsafeCharacter(path)) return QString();
  const QStringList segments = path.mid(1).split('/');
  for (const QString& segment : segments)
    if (segment.isEmpty() || segment == "." || segment == "..") return QString();

  const QString local = QDir::cleanPath(workFolder + path);
  // The trailing slash keeps siblings out: case folder "/w/12" must not admit "/w/123/a.stl".
  const QString inside = QDir::cleanPath(caseFolder) + '/';
  if (!local.startsWith(inside) || local.size() == inside.size()) return QString();
  return local;
}

void SyncObjectKey::ResolveRemoteRecord(FileStat& file, const QString& workFolder, const QString& caseFolder) {
  file.fileName = CaseFileType::GetFileNameByType(file.fileType, file.webName);
  // Cleared first, so a refused URL cannot leave an earlier path in the record.
  file.filePath.clear();
  if (IsDownloadUrl(file.fileUrlQiNiu))
    file.filePath = LocalPathByKey(file.fileUrl, file.fileType, file.fileName, workFolder, caseFolder);
}
