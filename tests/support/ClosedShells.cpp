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
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;

}  // namespace

ShellReport CheckShells(const std::vector<std::array<float, 9>>& triangles) {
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
      auto [it, added] = firstFace.emplace(std::minmax(a, b), f);
      if (!added) parent[find(f)] = find(it->second);
    }
  std::map<std::size_t, std::vector<std::size_t>> shells;
  for (std::size_t f = 0; f < faces.size(); ++f) shells[find(f)].push_back(f);

  ShellReport report;
  for (const auto& [root, members] : shells) {
    ++report.shells;
    std::map<std::size_t, std::size_t> local;
    std::vector<Kernel::Point_3> shellPoints;
    std::vector<std::vector<std::size_t>> shellFaces;
    for (std::size_t f : members) {
      std::vector<std::size_t> face;
      for (std::size_t v : faces[f]) {
        auto [it, added] = local.emplace(v, shellPoints.size());
        if (added) shellPoints.push_back(points[v]);
        face.push_back(it->second);
      }
      shellFaces.push_back(face);
    }
    // Orienting succeeds without duplicating points only on a manifold soup.
    const std::size_t before = shellPoints.size();
    if (!PMP::orient_polygon_soup(shellPoints, shellFaces) || shellPoints.size() != before) {
      ++report.notManifold;
      continue;
    }
    Mesh mesh;
    PMP::polygon_soup_to_polygon_mesh(shellPoints, shellFaces, mesh);
    if (!CGAL::is_closed(mesh)) ++report.open;
    if (PMP::does_self_intersect(mesh)) ++report.selfIntersecting;
  }
  return report;
}

}  // namespace molvra::test
