#pragma once

#include <QString>

namespace molvra::platform {

// File name of the script beside the program that turns the recorded frames
// into the treatment video: "MZipToVideo.sh" here, "MZipToVideo.bat" on Windows.
QString VideoScriptName();

// One part of the video's file name (patient acronym, case alias) made safe:
// separators, "..", ":" and control characters become "_". On Windows only
// [A-Za-z0-9._-] is kept, because cmd.exe expands %...% even inside quotes.
QString VideoNamePart(const QString& text);

}  // namespace molvra::platform
