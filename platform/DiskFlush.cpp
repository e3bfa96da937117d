/*
 * Reopens a path and has the system write its cached data out, with FlushFileBuffers on Windows
 * and fsync elsewhere, where files and folders share one helper.
 */
#include "platform/DiskFlush.h"

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace molvra::platform {

#ifdef _WIN32

bool FlushFileToDisk(const std::string& path) {
  const std::filesystem::path native = std::filesystem::u8path(path);
  // FlushFileBuffers needs a handle with write access; OPEN_EXISTING keeps a missing file from
  // being created.
  HANDLE file = CreateFileW(native.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(file) != 0;
  CloseHandle(file);
  return flushed;
}

bool FlushFolderToDisk(const std::string&) { return true; }

#else

namespace {

bool FlushPath(const std::string& path, int flags) {
  const std::string native = std::filesystem::u8path(path).string();
  int fd;
  // A signal can interrupt the call before it has done anything; that is no failure, so it is
  // repeated.
  do {
    fd = ::open(native.c_str(), flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  ::close(fd);
  return result == 0;
}

}  // namespace

bool FlushFileToDisk(const std::string& path) { return FlushPath(path, O_RDONLY); }

bool FlushFolderToDisk(const std::string& folder) {
  // An empty folder name means the current one. O_DIRECTORY makes the open fail on a plain file.
  return FlushPath(folder.empty() ? std::string(".") : folder, O_RDONLY | O_DIRECTORY);
}

#endif

}  // namespace molvra::platform
