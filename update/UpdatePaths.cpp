/*
 * Turns the folders and names of the server's file list into absolute targets inside one root
 * folder. BuildTargets runs the chain for each record: name checks, JoinTarget, a check for
 * duplicates, and then a second pass for clashes with temporary names. It works on a copy, so a
 * refusal leaves the caller's list as it was. The checks work on the text alone and do not look at
 * the disk.
 */
#include "UpdatePaths.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace update {
namespace {

bool HasControl(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
  }
  return false;
}

}  // namespace

// The colon is refused too, because on Windows it can mark a drive or a named stream of a file.
bool IsSafeWebName(const QString& name) {
  return !name.isEmpty() && !name.contains('/') && !name.contains('\\') && name != "." && name != ".." &&
         !HasControl(name) && !name.contains(':');
}

bool IsSafeFolder(const QString& folder) {
  if (folder.contains('\\') || folder.contains(':') || HasControl(folder)) return false;
  for (const QString& segment : folder.split('/')) {
    // Only a whole segment counts: "a/../b" is refused, while "a..b" passes.
    if (segment == "..") return false;
  }
  return true;
}

bool IsInside(const QString& root, const QString& path) {
  const QString base = QDir::cleanPath(root);
  // Without a folder to stay inside, nothing is inside.
  if (root.isEmpty() || base == "/" || !QDir::isAbsolutePath(base)) return false;
  const QString cleaned = QDir::cleanPath(path);
  // The added slash keeps "/app2/x" from passing as inside "/app"; the root itself does not pass
  // either.
  return cleaned.startsWith(base + "/") && cleaned.size() > base.size() + 1;
}

QString JoinTarget(const QString& root, const QString& folder, const QString& name) {
  const bool starts = folder.indexOf('/') == 0;
  const bool ends = folder.isEmpty() || folder.lastIndexOf('/') == folder.size() - 1;
  // Puts a slash on each side of the folder only where it lacks one. For root "/app" and name
  // "a.txt", the folders "data" and "/data/" both give "/app/data/a.txt", and an empty folder
  // gives "/app/a.txt".
  const char* pattern = starts ? (ends ? "%1%2%3" : "%1%2/%3") : (ends ? "%1/%2%3" : "%1/%2/%3");
  // All three texts go into one arg call, so a "%1" inside a name is not replaced.
  const QString target = QDir::cleanPath(QString(pattern).arg(root, folder, name));
  return IsInside(root, target) ? target : QString();
}

bool IsValidVersion(const QString& version) {
  static const QRegularExpression pattern("^[0-9A-Za-z._-]{1,32}$");
  return pattern.match(version).hasMatch();
}

QString VersionPath(const QString& endpoint, const QString& version) {
  // A version that passed IsValidVersion comes through unchanged, since none of its characters
  // need encoding.
  return QString("%1/%2").arg(endpoint, QString::fromLatin1(QUrl::toPercentEncoding(version)));
}

bool BuildTargets(QList<FileStat>& records, const QString& root, QString* error) {
  QList<FileStat> built = records;
  QSet<QString> targets;
  for (FileStat& record : built) {
    if (!IsSafeWebName(record.webName) || !IsSafeFolder(record.filePath)) {
      if (error) *error = QString("refused name: %1 %2").arg(record.filePath, record.webName);
      return false;
    }
    record.fileName = record.webName;
    const QString target = JoinTarget(root, record.filePath, record.fileName);
    if (target.isEmpty()) {
      if (error) *error = QString("target outside the folder: %1").arg(record.fileName);
      return false;
    }
    // Case-insensitive, so that one target cannot be named twice on Windows either.
    if (targets.contains(target.toLower())) {
      if (error) *error = QString("target named twice: %1").arg(target);
      return false;
    }
    targets.insert(target.toLower());
    // The field came in as a relative folder and leaves as the full target path, so a list must go
    // through here only once.
    record.filePath = target;
  }
  // A target may not be another's temporary or kept-old file, or a checked
  // body could be overwritten before it is put in place.
  for (const FileStat& record : built) {
    // This needs its own pass, because the clashing record may stand earlier or later in the list:
    // "a.dll" is refused together with "a.dllTemp" in either order.
    const QString key = record.filePath.toLower();
    if (targets.contains(key + "temp") || targets.contains(key + "old")) {
      if (error) *error = QString("target clashes with a temporary name: %1").arg(record.filePath);
      return false;
    }
  }
  records = built;
  return true;
}

}  // namespace update
