/*
 * Splits a triangle list into shells connected through shared edges and turns each one into a CGAL
 * surface mesh. Both public functions run the same two steps, SplitShells and then ToMesh. One
 * counts the shells that are open, not manifold or self-intersecting; the other hands the meshes
 * out and stops at the first shell that cannot become one.
 */
#include "tests/support/ClosedShells.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/helpers.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <utility>

namespace molvra::test {

namespace {

namespace PMP = CGAL::Polygon_mesh_processing;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = ShellMesh;

}  // namespace

namespace {

struct ShellSoup {
  std::vector<Kernel::Point_3> points;
  std::vector<std::vector<std::size_t>> faces;
};

// The triangles joined where they share an edge, one soup per shell.
std::vector<ShellSoup> SplitShells(const std::vector<std::array<float, 9>>& triangles) {
  // Corners merge only when all three floats compare equal, with no tolerance, so even a hairline
  // gap leaves two vertices and an unjoined edge.
  std::map<std::array<float, 3>, std::size_t> index;
  std::vector<Kernel::Point_3> points;
  std::vector<std::array<std::size_t, 3>> faces;
  for (const std::array<float, 9>& t : triangles) {
    std::array<std::size_t, 3> face;
    for (int v = 0; v < 3; ++v) {
      const std::array<float, 3> key{t[3 * v], t[3 * v + 1], t[3 * v + 2]};
      auto [it, added] = index.emplace(key, points.size());
      if (added) points.emplace_back(key[0], key[1], key[2]);
      face[v] = it->second;
    }
    faces.push_back(face);
  }
  std::vector<std::size_t> parent(faces.size());
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&parent](std::size_t f) {
    while (parent[f] != f) f = parent[f] = parent[parent[f]];
    return f;
  };
  std::map<std::pair<std::size_t, std::size_t>, std::size_t> firstFace;
  for (std::size_t f = 0; f < faces.size(); ++f)
    for (int e = 0; e < 3; ++e) {
      const std::size_t a = faces[f][e], b = faces[f][(e + 1) % 3];
      // The sorted pair drops the edge's direction: (5, 2) and (2, 5) are one key, whichever way
      // the faces wind. A third face on an edge joins the same shell too, which leaves it to
      // ToMesh to reject.
      auto [it, added] = firstFace.emplace(std::minmax(a, b), f);
      if (!added) parent[find(f)] = find(it->second);
    }
  std::map<std::size_t, std::vector<std::size_t>> shells;
  for (std::size_t f = 0; f < faces.size(); ++f) shells[find(f)].push_back(f);

  std::vector<ShellSoup> out;
  for (const auto& [root, members] : shells) {
    ShellSoup soup;
    // Vertices are renumbered from zero within the shell, so a point where two shells merely touch
    // is copied into each and cannot make either non-manifold.
    std::map<std::size_t, std::size_t> local;
    for (std::size_t f : members) {
      std::vector<std::size_t> face;
      for (std::size_t v : faces[f]) {
        auto [it, added] = local.emplace(v, soup.points.size());
        if (added) soup.points.push_back(points[v]);
        face.push_back(it->second);
      }
      soup.faces.push_back(face);
    }
    out.push_back(std::move(soup));
  }
  return out;
}

// Orienting succeeds without duplicating points only on a manifold soup.
bool ToMesh(ShellSoup soup, Mesh& mesh) {
  const std::size_t before = soup.points.size();
  if (!PMP::orient_polygon_soup(soup.points, soup.faces) || soup.points.size() != before) return false;
  PMP::polygon_soup_to_polygon_mesh(soup.points, soup.faces, mesh);
  return true;
}

}  // namespace

ShellReport CheckShells(const std::vector<std::array<float, 9>>& triangles) {
  ShellReport report;
  for (ShellSoup& soup : SplitShells(triangles)) {
    ++report.shells;
    Mesh mesh;
    // A shell that gives no mesh counts in shells and notManifold only; any other may count as
    // both open and self-intersecting.
    if (!ToMesh(std::move(soup), mesh)) {
      ++report.notManifold;
      continue;
    }
    if (!CGAL::is_closed(mesh)) ++report.open;
    if (PMP::does_self_intersect(mesh)) ++report.selfIntersecting;
  }
  return report;
}

// Appends to `meshes` without clearing it; an empty triangle list adds nothing and returns true.
bool ShellMeshes(const std::vector<std::array<float, 9>>& triangles, std::vector<ShellMesh>& meshes) {
  for (ShellSoup& soup : SplitShells(triangles)) {
    Mesh mesh;
    if (!ToMesh(std::move(soup), mesh)) return false;
    meshes.push_back(std::move(mesh));
  }
  return true;
}

}  // namespace molvra::test
