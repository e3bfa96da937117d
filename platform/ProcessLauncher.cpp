/*
 * Starts programs through QProcess, or through the shell's "runas" verb when elevation is asked
 * for on Windows. Only that second way takes a single parameter string, so only there are the
 * arguments quoted by hand.
 */
#include "platform/ProcessLauncher.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace molvra::platform {

QString QuoteWindowsArgument(const QString& argument) {
  if (!argument.isEmpty() && !argument.contains(QRegularExpression("[\\s\"]"))) return argument;
  QString quoted = "\"";
  // Backslashes are held back until the next character shows whether they need doubling.
  int backslashes = 0;
  for (const QChar c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Before a quote each backslash is doubled and one more escapes the quote: one backslash
      // becomes three.
      quoted += QString(backslashes * 2 + 1, '\\');
    } else {
      quoted += QString(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows, so trailing backslashes are doubled to keep it from being escaped.
  quoted += QString(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

bool ProcessLauncher::StartDetached(const QString& program, const QStringList& arguments, bool elevate) {
#ifdef _WIN32
  if (elevate) {
    QStringList quoted;
    for (const QString& argument : arguments) quoted << QuoteWindowsArgument(argument);
    const std::wstring file = QDir::toNativeSeparators(program).toStdWString();
    const std::wstring parameters = quoted.join(' ').toStdWString();
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC;
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
  }
#else
  Q_UNUSED(elevate);
#endif
  return QProcess::startDetached(program, arguments);
}

ProcessLauncher& ProcessLauncher::System() {
  static ProcessLauncher launcher;
  return launcher;
}

}  // namespace molvra::platform
