#pragma once

#include <string>

namespace molvra::test {

// Folder under the build tree where tests leave screenshots and other output.
std::string OutputDir();

// A fresh, empty temporary folder, removed with everything in it when the
// test process ends normally (the caller may remove it earlier).
std::string MakeTempDir(const std::string& prefix);

}  // namespace molvra::test
