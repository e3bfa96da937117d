#include "tests/support/TestOutput.h"

#include <cstdlib>
#include <filesystem>
#include <random>

namespace molvra::test {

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
    if (std::filesystem::create_directory(dir)) return dir.string();
  }
}

}  // namespace molvra::test
