// Surface repair of scanned meshes on an indexed triangle soup (cheap, and it
// keeps the original float coordinates exactly): coincident points merged,
// repeated triangles dropped, the manifold pass, zero-area triangles
// collapsed with CGAL and small holes filled. The self-intersection removal,
// the closing of the holes a repair made and the oriented manifold copy have
// files of their own (CPolydataRepair*.cpp).
#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <vector>

#include <CGAL/Polygon_mesh_processing/repair_degeneracies.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>

#include <vtkPolyData.h>

#include "korvel/CPolydataMethods.h"
#include "korvel/CPolydataRepairSoup.h"
#include "korvel/SamePlace.h"

using namespace repair_soup;

namespace {

constexpr double kSmallHolePerimeterShare = 0.3;  // of the piece's bounding-box diagonal
constexpr std::size_t kMaxHoleEdges = 500;

// Collapses zero-area triangles with CGAL; those it cannot remove are deleted.
// Returns whether anything changed.
bool RemoveDegenerateTriangles(Soup& soup) {
  std::size_t degenerate = 0;
  for (const Tri& t : soup.tris) degenerate += IsDegenerate(soup.points, t);
  if (degenerate == 0) return false;
  Mesh mesh;
  if (BuildMesh(soup.points, soup.tris, mesh)) {
    PMP::remove_degenerate_faces(mesh);
    // Vertices keep their index in the mesh, so they still name soup points.
    std::vector<Tri> tris;
    tris.reserve(mesh.number_of_faces());
    for (Mesh::Face_index f : mesh.faces()) {
      Tri t;
      int k = 0;
      for (Mesh::Vertex_index v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) {
        if (k < 3) t[k] = static_cast<int>(static_cast<std::size_t>(v));
        ++k;
      }
      if (k == 3) tris.push_back(t);
    }
    // Collapsing may move a kept vertex; its new place is a new point.
    for (Mesh::Vertex_index v : mesh.vertices()) soup.points[static_cast<std::size_t>(v)] = mesh.point(v);
    soup.tris = std::move(tris);
  }
  std::vector<char> dead(soup.tris.size(), 0);
  for (std::size_t i = 0; i < soup.tris.size(); ++i) dead[i] = IsDegenerate(soup.points, soup.tris[i]);
  RemoveFlagged(soup.tris, dead);
  return true;
}

// Fills the small holes of a manifold soup; returns the number filled.
std::size_t FillSmallHoles(Soup& soup, const ManifoldResult& manifold) {
  const Adjacency& adj = manifold.adjacency;
  if (adj.boundaryEdges.empty()) return 0;

  // Bounding box of each piece.
  const int pieces =
      manifold.component.empty() ? 0 : *std::max_element(manifold.component.begin(), manifold.component.end()) + 1;
  std::vector<CGAL::Bbox_3> boxes(pieces);
  for (std::size_t f = 0; f < soup.tris.size(); ++f)
    for (int v : soup.tris[f]) boxes[manifold.component[f]] += soup.points[v].bbox();
  std::vector<int> pieceOfPoint(soup.points.size(), 0);
  for (std::size_t f = 0; f < soup.tris.size(); ++f)
    for (int v : soup.tris[f]) pieceOfPoint[v] = manifold.component[f];

  // Boundary cycles: a hole runs against the triangles' edge directions, and
  // on a manifold each boundary point starts exactly one boundary edge.
  std::unordered_map<int, int> next;
  next.reserve(adj.boundaryEdges.size() * 2);
  std::vector<char> onBoundary(soup.points.size(), 0);
  for (std::uint64_t e : adj.boundaryEdges) {
    const int from = static_cast<int>(e >> 32), to = static_cast<int>(e & 0xffffffffu);
    next[to] = from;
    onBoundary[to] = onBoundary[from] = 1;
  }
  // Neighbours of each point, to refuse a filling edge the mesh already has.
  std::unordered_map<int, std::vector<int>> linked;
  auto connected = [&](int a, int b) {
    auto it = linked.find(a);
    return it != linked.end() && std::find(it->second.begin(), it->second.end(), b) != it->second.end();
  };
  for (const Tri& t : soup.tris)
    for (int k = 0; k < 3; ++k)
      if (onBoundary[t[k]] && onBoundary[t[(k + 1) % 3]]) {
        linked[t[k]].push_back(t[(k + 1) % 3]);
        linked[t[(k + 1) % 3]].push_back(t[k]);
      }

  std::vector<Tri> added;
  std::vector<std::size_t> patchStarts;  // into added
  std::size_t filled = 0;
  for (const std::vector<int>& cycle : ClosedLoops(next)) {
    if (cycle.size() < 3 || cycle.size() > kMaxHoleEdges) continue;
    double perimeter = 0;
    std::vector<Point> polyline;
    for (std::size_t i = 0; i < cycle.size(); ++i) {
      polyline.push_back(soup.points[cycle[i]]);
      perimeter += std::sqrt(CGAL::squared_distance(soup.points[cycle[i]], soup.points[cycle[(i + 1) % cycle.size()]]));
    }
    const CGAL::Bbox_3& box = boxes[pieceOfPoint[cycle[0]]];
    const double diagonal = std::sqrt((box.xmax() - box.xmin()) * (box.xmax() - box.xmin()) +
                                      (box.ymax() - box.ymin()) * (box.ymax() - box.ymin()) +
                                      (box.zmax() - box.zmin()) * (box.zmax() - box.zmin()));
    if (perimeter > kSmallHolePerimeterShare * diagonal) continue;

    std::vector<CGAL::Triple<int, int, int>> patch;
    PMP::triangulate_hole_polyline(
        polyline, std::back_inserter(patch),
        CGAL::parameters::use_2d_constrained_delaunay_triangulation(true).do_not_use_cubic_algorithm(true));
    if (patch.size() != cycle.size() - 2) continue;
    bool usable = true;
    std::vector<Tri> tris;
    for (const auto& p : patch) {
      // The cycle runs as the hole's own boundary, so its order is the
      // orientation the surrounding triangles expect.
      Tri t{cycle[p.first], cycle[p.second], cycle[p.third]};
      if (IsDegenerate(soup.points, t)) usable = false;
      tris.push_back(t);
    }
    for (const Tri& t : tris)
      for (int k = 0; k < 3 && usable; ++k) {
        const int a = t[k], b = t[(k + 1) % 3];
        const std::size_t ia = std::find(cycle.begin(), cycle.end(), a) - cycle.begin();
        const std::size_t ib = std::find(cycle.begin(), cycle.end(), b) - cycle.begin();
        const bool onCycle = (ia + 1) % cycle.size() == ib || (ib + 1) % cycle.size() == ia;
        if (!onCycle && connected(a, b)) usable = false;
      }
    if (!usable) continue;
    // Orient the patch against the triangle that owns the first hole edge.
    const int a = cycle[0], b = cycle[1];
    bool runsAB = false;
    for (const Tri& t : tris)
      for (int k = 0; k < 3; ++k)
        if (t[k] == a && t[(k + 1) % 3] == b) runsAB = true;
    // The hole edge a->b is the mesh edge b->a, so the patch must run a->b.
    if (!runsAB)
      for (Tri& t : tris) std::swap(t[1], t[2]);
    patchStarts.push_back(added.size());
    added.insert(added.end(), tris.begin(), tris.end());
    ++filled;
  }
  if (filled == 0) return 0;

  // A filling that crosses the surface is taken out again.
  const std::size_t firstAdded = soup.tris.size();
  soup.tris.insert(soup.tris.end(), added.begin(), added.end());
  std::vector<char> bad = MeetingTrianglesFrom(soup.points, soup.tris, firstAdded);
  bool anyBad = false;
  for (std::size_t f = firstAdded; f < soup.tris.size(); ++f) anyBad = anyBad || bad[f];
  if (anyBad) {
    // Take out every patch that has a bad triangle, whole.
    std::vector<char> dead(soup.tris.size(), 0);
    patchStarts.push_back(added.size());
    for (std::size_t p = 0; p + 1 < patchStarts.size(); ++p) {
      const std::size_t begin = firstAdded + patchStarts[p], end = firstAdded + patchStarts[p + 1];
      bool patchBad = false;
      for (std::size_t g = begin; g < end; ++g) patchBad = patchBad || bad[g];
      if (!patchBad) continue;
      for (std::size_t g = begin; g < end; ++g) dead[g] = 1;
      --filled;
    }
    RemoveFlagged(soup.tris, dead);
  }
  return filled;
}

// Merges points at exactly the same place into the first of them; returns
// the number merged.
std::size_t MergeCoincidentPoints(const std::vector<Point>& points, std::vector<Tri>& tris) {
  std::vector<double> xyz;
  xyz.reserve(3 * points.size());
  for (const Point& p : points) xyz.insert(xyz.end(), {p.x(), p.y(), p.z()});
  const std::vector<int> target = same_place::FirstAtSamePlace<int>(xyz);
  std::size_t merged = 0;
  for (std::size_t v = 0; v < target.size(); ++v) merged += target[v] != static_cast<int>(v);
  if (merged)
    for (Tri& t : tris)
      for (int& v : t) v = target[v];
  return merged;
}

}  // namespace

bool CPolydataMethods::RepairPolyDataNew(vtkPolyData* mesh) {
  if (!mesh || !mesh->GetPoints()) return false;
  Soup soup;
  soup.points = ReadPoints(mesh);
  std::size_t changes = 0;
  ReadTriangles(mesh, soup.tris, changes);
  for (const Tri& t : soup.tris)
    for (int v : t)
      if (v < 0 || v >= static_cast<int>(soup.points.size())) return false;  // broken ids: leave it alone
  changes += MergeCoincidentPoints(soup.points, soup.tris);
  changes += RemoveRepeatedTriangles(soup.tris);
  ManifoldResult manifold = MakeManifold(soup.tris, soup.points.size());
  changes += manifold.removed + manifold.flipped;

  std::vector<Point> original = soup.points;
  if (RemoveDegenerateTriangles(soup)) {
    ++changes;
    manifold = MakeManifold(soup.tris, soup.points.size());
  }
  if (FillSmallHoles(soup, manifold) > 0) ++changes;
  if (changes == 0) return false;

  std::vector<char> moved(soup.points.size(), 0);
  for (std::size_t v = 0; v < soup.points.size(); ++v) moved[v] = !(soup.points[v] == original[v]);
  WriteSoup(soup, moved, mesh);
  return true;
}
