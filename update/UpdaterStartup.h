#pragma once

#include <QString>
#include <QStringList>

namespace update {

// The server's flag for `version` (which becomes the installed version, and
// then the server's when that differs). False in `checked` when the check
// failed: no connection, a time-out, a non-zero code, a reply that is not the
// envelope, or a version text that may not go into a request.
int QueryServerVersion(QString& version, bool* checked);

// Start-up after the application object exists: the version and flag from
// the command line (exactly two arguments) or the server, then the no-update
// box or the update window and its event loop. Returns the exit status.
int RunUpdater(const QStringList& arguments);

}  // namespace update
