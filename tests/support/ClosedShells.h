#pragma once

#include <array>
#include <vector>

namespace molvra::test {

struct ShellReport {
  int shells = 0;
  int open = 0;
  int notManifold = 0;
  int selfIntersecting = 0;
};

// Triangles as nine floats each (three corners), as a binary STL holds them.
// They are joined where they share an edge; every such shell is turned into
// a CGAL mesh and checked on its own (shells may touch one another), apart
// from any code that wrote them.
ShellReport CheckShells(const std::vector<std::array<float, 9>>& triangles);

}  // namespace molvra::test
