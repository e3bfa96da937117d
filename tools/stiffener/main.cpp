// molvra-stiffener <program folder>: writes the stiffener bar shipped with
// the program, "res/stiffener.stl", from the test data's generator. The build
// runs it, so no mesh file is kept in the sources.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/StiffenerBar.h"

namespace fs = std::filesystem;

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: molvra-stiffener <program folder>\n");
    return 2;
  }
  const fs::path folder = fs::path(argv[1]) / "res";
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path file = folder / "stiffener.stl";
  if (ec || !molvra::test::WriteStiffenerStl(file.string())) {
    std::fprintf(stderr, "molvra-stiffener: %s was not written\n", file.string().c_str());
    return 1;
  }
  return 0;
}
