#include "tests/support/StandardToothFolder.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/PlatformPaths.h"

namespace fs = std::filesystem;

namespace molvra::test {

StandardToothFolder::StandardToothFolder(Use use)
    : m_use(use), m_exe(molvra::platform::GetExePath()), m_lock(m_exe + "StandardTooth.lock") {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::error_code ec;
  while (!fs::create_directory(m_lock, ec)) {
    if (std::chrono::steady_clock::now() > deadline) break;  // a crashed run left it
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (m_use == Use::kShipped) return;
  // A set already aside is the shipped one (a crashed run left it there);
  // what is in the folder then is that run's test files.
  if (fs::exists(SetAside(), ec)) {
    fs::remove_all(Folder(), ec);
  } else if (fs::exists(Folder(), ec)) {
    fs::rename(Folder(), SetAside(), ec);
  }
}

StandardToothFolder::~StandardToothFolder() {
  std::error_code ec;
  if (m_use == Use::kEmpty) {
    fs::remove_all(Folder(), ec);
    if (fs::exists(SetAside(), ec)) fs::rename(SetAside(), Folder(), ec);
  }
  fs::remove_all(m_lock, ec);
}

}  // namespace molvra::test
