#pragma once

#include <string>

// The program's Language.ini as the profile reads it: lines trimmed of spaces
// and tabs, blank, ';' and '[' lines skipped, sections not interpreted; the
// first line "language=..." gives the leading integer after the '=' (0 when the
// text does not start with one). -1 without such a line.
int ParseLanguageIni(const std::string& text);

// The file's value as above; -1, with "Failed to open file: <path>" on
// standard error, when it cannot be opened. At most 64 KiB are read.
int ReadLanguageIni(const std::string& path);
