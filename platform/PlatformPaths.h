#pragma once

#include <QString>
#include <string>
#include <vector>

// File-system facts that differ between Windows and the other platforms.
namespace molvra::platform {

// Folder of the running program with a trailing separator ("/" here).
std::string GetExePath();

// Regular files directly inside the folder, file names only, sorted by name so
// the order is the same on every file system. Empty when the folder is missing.
std::vector<std::string> GetFilesInFolder(const std::string& folder);

// Creates the folder and any missing parents; true when it exists afterwards.
bool CreateFolders(const std::string& folder);

// Root under which the data folder "molvraData" lives, without a trailing
// separator. The environment variable MOLVRA_DATA_ROOT wins when set; otherwise
// the file-system root on Windows and the user's home elsewhere (the root of
// the file system is not writable for ordinary users there).
QString DataFolderRoot();

// The per-user cache folder of the program ("Molvra AI" under the system's
// cache location, which XDG_CACHE_HOME moves elsewhere), UTF-8 with a
// trailing separator; it is not created here.
std::string CacheFolder();

// Suffix of executable files: ".exe" on Windows, empty elsewhere.
QString ExecutableSuffix();

// 8-bit form of a path for narrow file APIs (the local code page).
std::string LocalPathBytes(const QString& path);

}  // namespace molvra::platform
