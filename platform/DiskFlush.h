#pragma once

#include <string>

// Forcing written data out of the system's cache onto the disk, so that a
// power loss after a rename leaves either the old or the new file.
namespace molvra::platform {

// Flushes the contents of a closed file (path in UTF-8); false when the file
// cannot be opened or the flush fails.
bool FlushFileToDisk(const std::string& path);

// Flushes a folder's entries, so that a rename inside it is on the disk.
// Windows journals renames itself and offers no folder flush: true there.
bool FlushFolderToDisk(const std::string& folder);

}  // namespace molvra::platform
