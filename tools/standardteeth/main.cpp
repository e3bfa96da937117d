// molvra-standard-teeth <program folder>: writes the standard teeth shipped
// with the program, "StandardTooth/1.stl" ... "32.stl" and
// "StandardTooth/features.json", from the generated crowns of the test data.
// The build runs it, so no mesh files are kept in the sources.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/SyntheticTeeth.h"

namespace fs = std::filesystem;

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: molvra-standard-teeth <program folder>\n");
    return 2;
  }
  const fs::path folder = fs::path(argv[1]) / "StandardTooth";
  molvra::test::WriteStandardTeeth(argv[1]);
  // The writers report no failure themselves: a full disk or an unwritable
  // folder shows as a missing or short file.
  std::error_code ec;
  for (int id = 1; id <= 32; ++id) {
    const fs::path file = folder / (std::to_string(id) + ".stl");
    if (fs::file_size(file, ec) <= 84 || ec) {
      std::fprintf(stderr, "molvra-standard-teeth: %s was not written\n", file.string().c_str());
      return 1;
    }
  }
  if (fs::file_size(folder / "features.json", ec) == 0 || ec) {
    std::fprintf(stderr, "molvra-standard-teeth: %s was not written\n", (folder / "features.json").string().c_str());
    return 1;
  }
  return 0;
}
