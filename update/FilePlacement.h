#pragma once

#include <QList>
#include <QString>

#include "FileStat.h"

namespace update {

// The second phase of an update: every "<target>Temp" (already checked) is put
// over its target by one atomic rename, the old file kept as "<target>Old"
// until the last rename succeeded. When any step fails, the targets already
// replaced get their old files back (new ones are removed) and every "Temp"
// and "Old" file goes, so the folder is as before.
class FilePlacement {
 public:
  static QString TempPath(const QString& target) { return target + "Temp"; }
  static QString OldPath(const QString& target) { return target + "Old"; }

  static bool PlaceAll(const QList<FileStat>& records, QString* error);
  // Removes the "Temp" files of the records (a failed or abandoned run).
  static void DiscardTemporaries(const QList<FileStat>& records);
  // Renames `from` over `to` in one step (the platform's replacing rename).
  static bool AtomicReplace(const QString& from, const QString& to);
};

}  // namespace update
