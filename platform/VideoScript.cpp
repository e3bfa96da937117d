/*
 * Supplies the platform's script name and turns free text into a file name part, replacing
 * characters one for one so the length stays the same.
 */
#include "platform/VideoScript.h"

namespace molvra::platform {

QString VideoScriptName() {
#ifdef _WIN32
  return QStringLiteral("MZipToVideo.bat");
#else
  return QStringLiteral("MZipToVideo.sh");
#endif
}

QString VideoNamePart(const QString& text) {
  QString safe;
  safe.reserve(text.size());
  for (const QChar c : text) {
#ifdef _WIN32
    const bool keep =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
#else
    const bool keep = c != '/' && c != '\\' && c != ':' && c.category() != QChar::Other_Control;
#endif
    // For example "a/b:c" becomes "a_b_c".
    safe += keep ? c : QChar('_');
  }
  // ".." would climb out of the chosen folder; a lone "." names the folder.
  safe.replace(QStringLiteral(".."), QStringLiteral("__"));
  // Checked after the replacement, which leaves a single dot alone.
  if (safe == ".") safe = "_";
  return safe;
}

}  // namespace molvra::platform
