/*
 * Gives a kEmpty instance its own temporary folder and redirects the standard-tooth reader to it
 * until destruction; a kShipped instance changes nothing.
 */
#include "tests/support/StandardToothFolder.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "core/StandardTeethFeatures.h"
#include "platform/PlatformPaths.h"

namespace fs = std::filesystem;

namespace molvra::test {

StandardToothFolder::StandardToothFolder(Use use) : m_use(use), m_exe(molvra::platform::GetExePath()) {
  if (m_use == Use::kShipped) return;
  static std::atomic<int> count{0};
  std::error_code ec;
  // The process id separates concurrent programs and the counter separates instances within one;
  // remove_all clears leftovers from a reused process id.
  const fs::path root = fs::temp_directory_path(ec) / ("molvra-standard-teeth-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(count++));
  fs::remove_all(root, ec);
  fs::create_directories(root / "StandardTooth", ec);
  m_exe = root.string() + "/";
  SetStandardToothFolderForTests(Folder() + "/");
}

StandardToothFolder::~StandardToothFolder() {
  if (m_use == Use::kShipped) return;
  // The reader's setting changes before the folder is deleted.
  SetStandardToothFolderForTests("");
  std::error_code ec;
  fs::remove_all(m_exe, ec);
}

}  // namespace molvra::test
