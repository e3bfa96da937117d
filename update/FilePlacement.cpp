/*
 * Swaps checked temporary files into place as a group. PlaceAll takes the records in order, keeps
 * a second copy of each installed file and renames the temporary file over the target. At the
 * first failure it stops, undoes the renames already made and discards the remaining temporaries.
 */
#include "FilePlacement.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#include <unistd.h>
#endif

namespace update {
namespace {

bool Exists(const QString& path) {
  const QFileInfo info(path);
  // exists follows links, so a symbolic link whose target is gone is noticed only through
  // isSymLink.
  return info.exists() || info.isSymLink();
}

// A second name for the installed file, so that it survives the rename over it.
bool KeepOld(const QString& target) {
  const QString old = FilePlacement::OldPath(target);
  // Neither link nor QFile::copy overwrites an existing file, so a leftover from an earlier run
  // has to go first.
  if (Exists(old) && !QFile::remove(old)) return false;
  if (QFileInfo(target).isDir()) return false;
#ifndef _WIN32
  // A hard link copies no data and leaves the target in place; where the file system refuses it,
  // the copy below takes over.
  if (::link(QFile::encodeName(target).constData(), QFile::encodeName(old).constData()) == 0) return true;
#endif
  return QFile::copy(target, old);
}

}  // namespace

bool FilePlacement::AtomicReplace(const QString& from, const QString& to) {
#ifdef _WIN32
  return MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()), reinterpret_cast<const wchar_t*>(to.utf16()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

bool FilePlacement::PlaceAll(const QList<FileStat>& records, QString* error) {
  QList<int> placed;   // indices already renamed over their targets
  QList<bool> hadOld;  // per record: an installed file existed
  bool ok = true;
  for (int i = 0; i < records.size() && ok; ++i) {
    const QString target = records[i].filePath;
    const bool existed = Exists(target);
    // Appended before any step can fail, so that entry i belongs to record i during the undo.
    hadOld.append(existed);
    if (existed && !KeepOld(target)) {
      ok = false;
    } else if (!AtomicReplace(TempPath(target), target)) {
      ok = false;
    } else {
      placed.append(i);
    }
    if (!ok && error) *error = QString("could not replace %1").arg(target);
  }
  if (!ok) {
    // If the third of three records fails, placed holds 0 and 1, and only those are undone; the
    // third target was never renamed over.
    for (int i : placed) {
      const QString target = records[i].filePath;
      const bool restored = hadOld[i] ? AtomicReplace(OldPath(target), target) : QFile::remove(target);
      if (!restored) qWarning() << "could not restore" << target;
    }
    DiscardTemporaries(records);
  }
  for (const FileStat& record : records) {
    if (Exists(OldPath(record.filePath))) QFile::remove(OldPath(record.filePath));
  }
  return ok;
}

void FilePlacement::DiscardTemporaries(const QList<FileStat>& records) {
  for (const FileStat& record : records) {
    if (!record.filePath.isEmpty() && Exists(TempPath(record.filePath))) QFile::remove(TempPath(record.filePath));
  }
}

}  // namespace update
