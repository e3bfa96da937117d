#pragma once

#include <array>
#include <vector>

// CGAL picks its exact number type from its definitions (CGAL::CGAL's). A
// unit compiled without them holds another CGAL::Epeck, with another number
// type, under the same name as libKorvel's, and the program mixes the two.
#ifndef CGAL_USE_GMPXX
#error "a unit that includes CGAL needs CGAL::CGAL's compile definitions"
#endif

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>

namespace molvra::test {

struct ShellReport {
  int shells = 0;
  int open = 0;
  int notManifold = 0;
  int selfIntersecting = 0;
};

using ShellMesh = CGAL::Surface_mesh<CGAL::Exact_predicates_inexact_constructions_kernel::Point_3>;

// Triangles as nine floats each (three corners), as a binary STL holds them.
// They are joined where they share an edge; every such shell is turned into
// a CGAL mesh and checked on its own (shells may touch one another), apart
// from any code that wrote them.
ShellReport CheckShells(const std::vector<std::array<float, 9>>& triangles);

// The same shells as oriented meshes; false when one of them is not
// manifold (then `meshes` holds only the shells before it).
bool ShellMeshes(const std::vector<std::array<float, 9>>& triangles, std::vector<ShellMesh>& meshes);

}  // namespace molvra::test
