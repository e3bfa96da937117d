#pragma once

#include <string>

namespace molvra::test {

// Folder under the build tree where tests leave screenshots and other output.
std::string OutputDir();

// A fresh, empty temporary folder, removed by the caller when wanted.
std::string MakeTempDir(const std::string& prefix);

}  // namespace molvra::test
