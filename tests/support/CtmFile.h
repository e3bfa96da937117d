#pragma once

#include <string>

namespace molvra::test {

// Opens an OpenCTM file and reports its vertex and triangle counts; false
// when it cannot be read.
bool ReadCtmCounts(const std::string& path, int& vertices, int& triangles);

}  // namespace molvra::test
