/*
 * Answers where the program, its data and its cache live, and offers small folder helpers that
 * report failure by their result instead of throwing file-system errors. Paths are handed out with
 * forward slashes.
 */
#include "platform/PlatformPaths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace molvra::platform {

std::string GetExePath() {
#ifdef _WIN32
  char buffer[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  std::string path(buffer, n);
  std::replace(path.begin(), path.end(), '\\', '/');
  // The slash itself is kept. Without one, npos + 1 wraps to 0 and the result is empty.
  return path.substr(0, path.find_last_of('/') + 1);
#else
  std::error_code ec;
  // On Linux this link names the running executable, whatever the current folder is.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  std::string folder = exe.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
#endif
}

std::vector<std::string> GetFilesInFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing folder sets the error code and ends the loop at once; increment(ec) does the same
  // for errors on the way, where ++ would throw.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate code, so an entry that cannot be examined is skipped without ending the listing.
    std::error_code fileEc;
    if (it->is_regular_file(fileEc)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool CreateFolders(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Asks for the outcome, because create_directories also returns false when the folder already
  // exists.
  return std::filesystem::is_directory(folder, ec);
}

QString DataFolderRoot() {
  const QString fromEnv = qEnvironmentVariable("MOLVRA_DATA_ROOT");
  QString root;
  if (!fromEnv.isEmpty()) {
    root = QDir::fromNativeSeparators(fromEnv);
  } else {
#ifdef _WIN32
    root = QDir::rootPath();
#else
    root = QDir::homePath();
#endif
  }
  while (root.size() > 1 && root.endsWith('/')) root.chop(1);
  // A lone "/" survives the trimming above.
  return root;
}

std::string CacheFolder() {
  QString root = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (root.isEmpty()) root = QDir::tempPath();
  return (QDir::fromNativeSeparators(root) + QStringLiteral("/Molvra AI/")).toStdString();
}

QString ExecutableSuffix() {
#ifdef _WIN32
  return QStringLiteral(".exe");
#else
  return QString();
#endif
}

std::string LocalPathBytes(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace molvra::platform
