#pragma once

#include <QList>
#include <QString>

#include "FileStat.h"

namespace update {

// The checks every name from the server passes before a path is built from it.

// A base name: not empty, no "/" or "\", not "." or "..", no control character.
bool IsSafeWebName(const QString& name);
// A relative folder: no ".." segment, no drive letter (":"), no backslash and
// no control character. Empty and "/" are the folder itself.
bool IsSafeFolder(const QString& folder);
// folder + P + name by the slash rule of the file list, cleaned; empty when the
// result does not lie strictly inside `root`.
QString JoinTarget(const QString& root, const QString& folder, const QString& name);
// True when `path` (cleaned) lies strictly inside `root` (cleaned).
bool IsInside(const QString& root, const QString& path);
// The version text the requests carry: 1 to 32 of [0-9A-Za-z._-].
bool IsValidVersion(const QString& version);
// "<endpoint>/<version>", the version percent-encoded as one path segment.
QString VersionPath(const QString& endpoint, const QString& version);

// Every record checked and given its absolute target inside `root`; false
// (and `records` unchanged) when any record is refused, one target is named
// twice or is another's "Temp" or "Old" file, with the reason in `error`.
bool BuildTargets(QList<FileStat>& records, const QString& root, QString* error);

}  // namespace update
