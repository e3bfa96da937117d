#pragma once

// The indexed triangle soup the mesh repair works on (points as read, triangles
// as point triples), and what its steps share: the adjacency across edges, the
// fans at a point, the manifold pass, the crossing tests and the writing back.
// For the repair's own files only (and the reduction, which mends a scan on
// the triangles it read).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <numeric>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <CGAL/Box_intersection_d/Box_with_info_d.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/tags.h>

class vtkPolyData;

namespace repair_soup {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
namespace PMP = CGAL::Polygon_mesh_processing;
using Tri = std::array<int, 3>;

#ifdef CGAL_LINKED_WITH_TBB
using Concurrency = CGAL::Parallel_tag;
#else
using Concurrency = CGAL::Sequential_tag;
#endif

inline std::uint64_t EdgeKey(int a, int b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

// Runs work(0) .. work(count - 1) on threads of their own (the first on
// the caller's); the first failure is thrown again once all are done.
template <typename Work>
void RunOnThreads(std::size_t count, Work work) {
  std::vector<std::exception_ptr> failures(count);
  const auto guarded = [&](std::size_t i) {
    try {
      work(i);
    } catch (...) {
      failures[i] = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  for (std::size_t i = 1; i < count; ++i) workers.emplace_back(guarded, i);
  if (count > 0) guarded(0);
  for (std::thread& worker : workers) worker.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

struct Soup {
  std::vector<Point> points;  // as read; unused ones are dropped on output
  std::vector<Tri> tris;
};

// Triangle adjacency across the edges used by exactly two triangles.
struct Adjacency {
  std::vector<std::array<int, 3>> neighbour;  // across edge (k, k+1), -1 when none
  std::vector<std::array<char, 3>> sameDirection;
  std::vector<std::uint64_t> boundaryEdges;  // directed (from << 32 | to) as the triangle runs it
  bool nonManifoldEdges = false;
  std::vector<char> onNonManifoldEdge;
};

struct ManifoldResult {
  std::size_t removed = 0;
  std::size_t flipped = 0;
  std::vector<int> component;  // per triangle, after the last pass
  Adjacency adjacency;
};

// The triangles at each point: incident[offsets[v]] .. incident[offsets[v + 1] - 1]
// are those with v among their corners, in triangle order.
struct PointTriangles {
  std::vector<int> offsets;
  std::vector<int> incident;
};

// The fans around point v: its triangles joined across the edges that hold v
// and that crosses(triangle, edge) lets through. fan[i - offsets[v]] is the
// fan of incident[i], numbered in the order the fans are reached; fanSize the
// triangles of each. Returns the number of fans.
template <typename Crosses>
int WalkFans(const std::vector<Tri>& tris, const Adjacency& adj, const PointTriangles& at, std::size_t v,
             Crosses crosses, std::vector<int>& fan, std::vector<int>& fanSize, std::vector<int>& stack) {
  const int begin = at.offsets[v], end = at.offsets[v + 1];
  const int corner = static_cast<int>(v);
  fan.assign(end - begin, -1);
  fanSize.clear();
  int fans = 0;
  for (int i = begin; i < end; ++i) {
    if (fan[i - begin] >= 0) continue;
    const int id = fans++;
    fanSize.push_back(0);
    stack.assign(1, i);
    fan[i - begin] = id;
    while (!stack.empty()) {
      const int next = stack.back();
      stack.pop_back();
      ++fanSize[id];
      const int f = at.incident[next];
      for (int k = 0; k < 3; ++k) {
        const int g = adj.neighbour[f][k];
        if (g < 0 || (tris[f][k] != corner && tris[f][(k + 1) % 3] != corner) || !crosses(f, k)) continue;
        for (int m = begin; m < end; ++m)
          if (at.incident[m] == g && fan[m - begin] < 0) {
            fan[m - begin] = id;
            stack.push_back(m);
          }
      }
    }
  }
  return fans;
}

// A triangle's box, named by its index.
using Box = CGAL::Box_intersection_d::Box_with_info_d<double, 3, std::size_t>;

std::vector<Point> ReadPoints(vtkPolyData* mesh);

// A half-edge mesh of the triangles; faces are added in order, so face i is
// triangle i. False when the triangles do not form an oriented manifold.
bool BuildMesh(const std::vector<Point>& points, const std::vector<Tri>& tris, Mesh& mesh);

// Keeps the triangles whose flag is 0, in order; `origin` (when given)
// follows along.
std::size_t RemoveFlagged(std::vector<Tri>& tris, const std::vector<char>& dead, std::vector<int>* origin = nullptr);

Adjacency BuildAdjacency(const std::vector<Tri>& tris);

// Whether the triangles form an oriented manifold: each edge used once, or
// twice in opposite directions, and the triangles at each point one fan.
bool IsOrientedManifold(const std::vector<Tri>& tris, std::size_t pointCount);

PointTriangles TrianglesAtPoints(const std::vector<Tri>& tris, std::size_t pointCount);

// Removes the triangles of non-manifold edges, of orientation conflicts and of
// all but the largest fan at non-manifold vertices, then orients each piece
// the way most of its triangles already ran. Only deletes and flips, so the
// result is manifold even after coincident points are merged again.
// `origin` (when given) follows the triangles as they are removed.
ManifoldResult MakeManifold(std::vector<Tri>& tris, std::size_t pointCount, std::vector<int>* origin = nullptr);

bool IsDegenerate(const std::vector<Point>& points, const Tri& t);

// Whether triangles s and t cross or touch anywhere but at the corners and
// the edge they share.
bool TrianglesMeet(const std::vector<Point>& points, const Tri& s, const Tri& t);

Box BoxOf(const std::vector<Point>& points, const std::vector<Tri>& tris, std::size_t i);

// Flags each triangle that meets another (TrianglesMeet), over every pair
// whose boxes overlap: on an oriented manifold, what CGAL's self-intersection
// query finds on its half-edge mesh, without building one. The pairs are
// sought in bands along the longest side, on the hardware threads.
std::vector<char> MeetingTriangles(const std::vector<Point>& points, const std::vector<Tri>& tris);

// The boxes of the triangles that can meet one of `fresh`: those overlapping
// a fresh one's box, so that the search is local to them.
std::vector<Box> BoxesNear(const std::vector<Point>& points, const std::vector<Tri>& tris,
                           const std::vector<Box>& fresh);

// Flags the triangles from `first` on that meet any other triangle.
std::vector<char> MeetingTrianglesFrom(const std::vector<Point>& points, const std::vector<Tri>& tris,
                                       std::size_t first);

// The rims that the boundary map next (point -> the point after it) closes,
// each as its points in order, in the order of the map. Every point is walked
// once; a walk that does not come back to its start is left out.
std::vector<std::vector<int>> ClosedLoops(const std::unordered_map<int, int>& next);

// Triangles of the polygons and strips (fans and strips split), counting what
// was not a triangle.
void ReadTriangles(vtkPolyData* mesh, std::vector<Tri>& tris, std::size_t& converted);

// For each triangle without a repeated point, the first triangle over the
// same three points (itself when it is the first); -1 for the others.
std::vector<int> FirstOverSamePoints(const std::vector<Tri>& tris);

// Drops triangles that repeat a point, and all but the first of triangles
// over the same three points; returns the number dropped.
std::size_t RemoveRepeatedTriangles(std::vector<Tri>& tris);

// OrientedManifoldCopy's steps on triangles over points as read, in place:
// MendSoup drops repeated triangles, orients the pieces the way most of their
// triangles ran and splits points where fans meet (the copies appended);
// OrientSoup is CGAL's soup orientation, for what that leaves no oriented
// manifold.
using SoupPoint = std::array<double, 3>;
void MendSoup(std::vector<SoupPoint>& points, std::vector<Tri>& tris);
void OrientSoup(std::vector<SoupPoint>& points, std::vector<Tri>& tris);

// Writes the triangles back with only the points they use; point attributes
// follow their points.
void WriteSoup(const Soup& soup, const std::vector<char>& pointMoved, vtkPolyData* mesh);

}  // namespace repair_soup
