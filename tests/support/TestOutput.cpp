#include "tests/support/TestOutput.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <vector>

namespace molvra::test {
namespace {

// The folders this process made, removed when it ends: every suite run left
// a few thousand of them behind (some with 6 MB graphs or 20 MB scans).
class MadeFolders {
 public:
  void Add(const std::filesystem::path& dir) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_folders.push_back(dir);
  }
  ~MadeFolders() {
    std::error_code ignored;
    for (const auto& dir : m_folders) std::filesystem::remove_all(dir, ignored);
  }

 private:
  std::mutex m_mutex;
  std::vector<std::filesystem::path> m_folders;
};

MadeFolders& Made() {
  static MadeFolders made;
  return made;
}

}  // namespace

std::string OutputDir() {
  const char* env = std::getenv("MOLVRA_TEST_OUTPUT_DIR");
  std::filesystem::path dir = env && *env ? env : std::filesystem::temp_directory_path() / "molvra-test-output";
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string MakeTempDir(const std::string& prefix) {
  std::random_device rd;
  std::mt19937_64 gen(rd());
  for (;;) {
    auto dir = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(gen()));
    if (std::filesystem::create_directory(dir)) {
      Made().Add(dir);
      return dir.string();
    }
  }
}

}  // namespace molvra::test
