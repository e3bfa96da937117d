// Self-intersection removal and surface repair of scanned meshes, on CGAL's
// polygon mesh processing. Most of the repair works on an indexed triangle
// soup (cheap, and it keeps the original float coordinates exactly); CGAL's
// half-edge mesh is built only for its queries and for collapsing zero-area
// triangles.
#include "korvel/CPolydataMethods.h"
#include "korvel/CMeshBorder.h"
#include "korvel/CSelfIntersectionMemory.h"
#include "korvel/CellWalk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

#include <CGAL/Box_intersection_d/Box_with_info_d.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/box_intersection_d.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_degeneracies.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/tags.h>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkCellData.h>
#include <vtkPointData.h>
#include <vtkPoints.h>

namespace {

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

constexpr double kSmallHolePerimeterShare = 0.3;  // of the piece's bounding-box diagonal
constexpr std::size_t kMaxHoleEdges = 500;

std::uint64_t EdgeKey(int a, int b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

// Sorts items whose order begins with a point index (group): a counting sort
// by that index, then a sort of each small group; the same order as one sort
// of them all by `less`, in a fraction of the time.
template <typename T, typename Group, typename Less>
void SortByPointFirst(std::vector<T>& items, Group group, Less less) {
  std::size_t groups = 0;
  for (const T& item : items) groups = std::max(groups, static_cast<std::size_t>(group(item)) + 1);
  std::vector<std::size_t> start(groups + 1, 0);
  for (const T& item : items) ++start[static_cast<std::size_t>(group(item)) + 1];
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<T> sorted(items.size());
  std::vector<std::size_t> fill(start.begin(), start.end() - 1);
  for (const T& item : items) sorted[fill[static_cast<std::size_t>(group(item))]++] = item;
  for (std::size_t g = 0; g < groups; ++g)
    if (start[g + 1] - start[g] > 1) std::sort(sorted.begin() + start[g], sorted.begin() + start[g + 1], less);
  items.swap(sorted);
}

std::vector<Point> ReadPoints(vtkPolyData* mesh) {
  std::vector<Point> points;
  vtkPoints* source = mesh->GetPoints();
  if (!source) return points;
  points.reserve(source->GetNumberOfPoints());
  double p[3];
  for (vtkIdType i = 0; i < source->GetNumberOfPoints(); ++i) {
    source->GetPoint(i, p);
    points.emplace_back(p[0], p[1], p[2]);
  }
  return points;
}

// A half-edge mesh of the triangles; faces are added in order, so face i is
// triangle i. False when the triangles do not form an oriented manifold.
bool BuildMesh(const std::vector<Point>& points, const std::vector<Tri>& tris, Mesh& mesh) {
  mesh.clear();
  mesh.reserve(static_cast<Mesh::size_type>(points.size()), static_cast<Mesh::size_type>(tris.size() * 3 / 2),
               static_cast<Mesh::size_type>(tris.size()));
  for (const Point& p : points) mesh.add_vertex(p);
  for (const Tri& t : tris) {
    Mesh::Face_index f = mesh.add_face(Mesh::Vertex_index(t[0]), Mesh::Vertex_index(t[1]), Mesh::Vertex_index(t[2]));
    if (f == Mesh::null_face()) return false;
  }
  return true;
}

// Indices (into tris) of the triangles CGAL reports as self-intersecting or
// degenerate, on CGAL's slower soup path: non-manifold input is split by
// CGAL's soup orientation first; triangles that then only touch at a split
// point count as intersecting, which is what the repair wants gone.
std::vector<char> SoupSelfIntersections(const std::vector<Point>& points, const std::vector<Tri>& tris) {
  std::vector<char> bad(tris.size(), 0);
  Mesh mesh;
  {
    std::vector<Point> soupPoints(points);
    std::vector<std::vector<std::size_t>> soup;
    soup.reserve(tris.size());
    for (const Tri& t : tris) soup.push_back({std::size_t(t[0]), std::size_t(t[1]), std::size_t(t[2])});
    PMP::orient_polygon_soup(soupPoints, soup);
    mesh.clear();
    PMP::polygon_soup_to_polygon_mesh(soupPoints, soup, mesh);
    if (mesh.number_of_faces() != tris.size()) return bad;  // cannot map faces back; report nothing
  }
  std::vector<std::pair<Mesh::Face_index, Mesh::Face_index>> pairs;
  PMP::self_intersections<Concurrency>(faces(mesh), mesh, std::back_inserter(pairs));
  for (const auto& pair : pairs) {
    bad[static_cast<std::size_t>(pair.first)] = 1;
    bad[static_cast<std::size_t>(pair.second)] = 1;
  }
  return bad;
}

// ---- the indexed soup of the repair ----

struct Soup {
  std::vector<Point> points;  // as read; unused ones are dropped on output
  std::vector<Tri> tris;
};

// Keeps the triangles whose flag is 0, in order; `origin` (when given)
// follows along.
std::size_t RemoveFlagged(std::vector<Tri>& tris, const std::vector<char>& dead, std::vector<int>* origin = nullptr) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < tris.size(); ++i)
    if (!dead[i]) {
      if (origin) (*origin)[kept] = (*origin)[i];
      tris[kept++] = tris[i];
    }
  const std::size_t removed = tris.size() - kept;
  tris.resize(kept);
  if (origin) origin->resize(kept);
  return removed;
}

// Triangle adjacency across the edges used by exactly two triangles.
struct Adjacency {
  std::vector<std::array<int, 3>> neighbour;  // across edge (k, k+1), -1 when none
  std::vector<std::array<char, 3>> sameDirection;
  std::vector<std::uint64_t> boundaryEdges;  // directed (from << 32 | to) as the triangle runs it
  bool nonManifoldEdges = false;
  std::vector<char> onNonManifoldEdge;
};

Adjacency BuildAdjacency(const std::vector<Tri>& tris) {
  struct Use {
    std::uint64_t key;
    int tri;
    int corner;
  };
  std::vector<Use> uses;
  uses.reserve(tris.size() * 3);
  for (int f = 0; f < static_cast<int>(tris.size()); ++f)
    for (int k = 0; k < 3; ++k) uses.push_back({EdgeKey(tris[f][k], tris[f][(k + 1) % 3]), f, k});
  SortByPointFirst(
      uses, [](const Use& u) { return u.key >> 32; }, [](const Use& a, const Use& b) { return a.key < b.key; });

  Adjacency adj;
  adj.neighbour.assign(tris.size(), {-1, -1, -1});
  adj.sameDirection.assign(tris.size(), {0, 0, 0});
  adj.onNonManifoldEdge.assign(tris.size(), 0);
  for (std::size_t i = 0; i < uses.size();) {
    std::size_t j = i + 1;
    while (j < uses.size() && uses[j].key == uses[i].key) ++j;
    if (j - i == 1) {
      const Tri& t = tris[uses[i].tri];
      const int a = t[uses[i].corner], b = t[(uses[i].corner + 1) % 3];
      adj.boundaryEdges.push_back((static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b));
    } else if (j - i == 2) {
      const Use& u = uses[i];
      const Use& v = uses[i + 1];
      const bool same = tris[u.tri][u.corner] == tris[v.tri][v.corner];
      adj.neighbour[u.tri][u.corner] = v.tri;
      adj.neighbour[v.tri][v.corner] = u.tri;
      adj.sameDirection[u.tri][u.corner] = adj.sameDirection[v.tri][v.corner] = same;
    } else {
      adj.nonManifoldEdges = true;
      for (std::size_t k = i; k < j; ++k) adj.onNonManifoldEdge[uses[k].tri] = 1;
    }
    i = j;
  }
  return adj;
}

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

PointTriangles TrianglesAtPoints(const std::vector<Tri>& tris, std::size_t pointCount) {
  PointTriangles at;
  at.offsets.assign(pointCount + 1, 0);
  for (const Tri& t : tris)
    for (int v : t) ++at.offsets[v + 1];
  std::partial_sum(at.offsets.begin(), at.offsets.end(), at.offsets.begin());
  at.incident.resize(at.offsets.back());
  std::vector<int> fill(at.offsets.begin(), at.offsets.end() - 1);
  for (int f = 0; f < static_cast<int>(tris.size()); ++f)
    for (int v : tris[f]) at.incident[fill[v]++] = f;
  return at;
}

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

// Removes the triangles of non-manifold edges, of orientation conflicts and of
// all but the largest fan at non-manifold vertices, then orients each piece
// the way most of its triangles already ran. Only deletes and flips, so the
// result is manifold even after coincident points are merged again.
// `origin` (when given) follows the triangles as they are removed.
ManifoldResult MakeManifold(std::vector<Tri>& tris, std::size_t pointCount, std::vector<int>* origin = nullptr) {
  ManifoldResult result;
  for (int round = 0; round < 16; ++round) {
    Adjacency adj = BuildAdjacency(tris);
    std::vector<char> dead(tris.size(), 0);
    bool any = false;
    if (adj.nonManifoldEdges) {
      result.removed += RemoveFlagged(tris, adj.onNonManifoldEdge, origin);
      continue;
    }

    // Orientation by breadth-first search from each unvisited triangle.
    std::vector<int> component(tris.size(), -1);
    std::vector<char> flip(tris.size(), 0);
    std::vector<int> queue;
    int components = 0;
    for (int seed = 0; seed < static_cast<int>(tris.size()); ++seed) {
      if (component[seed] >= 0) continue;
      const int c = components++;
      queue.assign(1, seed);
      component[seed] = c;
      std::size_t flips = 0;
      std::size_t first = 0;
      std::vector<int> members;
      while (first < queue.size()) {
        const int f = queue[first++];
        members.push_back(f);
        for (int k = 0; k < 3; ++k) {
          const int g = adj.neighbour[f][k];
          if (g < 0) continue;
          // Consistent neighbours run the shared edge in opposite directions.
          const char want = adj.sameDirection[f][k] ? !flip[f] : flip[f];
          if (component[g] < 0) {
            component[g] = c;
            flip[g] = want;
            flips += want;
            queue.push_back(g);
          } else if (flip[g] != want) {
            dead[f] = dead[g] = 1;
            any = true;
          }
        }
      }
      if (2 * flips > members.size())
        for (int f : members) flip[f] = !flip[f];
    }

    // Fans around each vertex: triangles at the vertex joined across edges
    // that contain it.
    const PointTriangles at = TrianglesAtPoints(tris, pointCount);
    const std::vector<int>& incident = at.incident;
    std::vector<int> fan, fanSize, stack;
    for (std::size_t v = 0; v < pointCount; ++v) {
      const int begin = at.offsets[v], end = at.offsets[v + 1];
      if (end - begin < 2) continue;
      const int fans = WalkFans(
          tris, adj, at, v, [](int, int) { return true; }, fan, fanSize, stack);
      if (fans < 2) continue;
      const int keep = static_cast<int>(std::max_element(fanSize.begin(), fanSize.end()) - fanSize.begin());
      for (int i = begin; i < end; ++i)
        if (fan[i - begin] != keep) {
          dead[incident[i]] = 1;
          any = true;
        }
    }

    if (any) {
      result.removed += RemoveFlagged(tris, dead, origin);
      continue;
    }
    for (std::size_t f = 0; f < tris.size(); ++f)
      if (flip[f]) {
        std::swap(tris[f][1], tris[f][2]);
        ++result.flipped;
      }
    result.component = std::move(component);
    // Flipping keeps the pairing of edges; only the directions change.
    result.adjacency = result.flipped ? BuildAdjacency(tris) : std::move(adj);
    return result;
  }
  result.adjacency = BuildAdjacency(tris);
  result.component.assign(tris.size(), 0);
  return result;
}

bool IsDegenerate(const std::vector<Point>& points, const Tri& t) {
  return CGAL::collinear(points[t[0]], points[t[1]], points[t[2]]);
}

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

// Whether triangles s and t cross or touch anywhere but at the corners and
// the edge they share.
bool TrianglesMeet(const std::vector<Point>& points, const Tri& s, const Tri& t) {
  int sharedInS[3] = {0, 0, 0}, sharedInT[3] = {0, 0, 0};
  int shared = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (s[i] == t[j]) {
        sharedInS[i] = sharedInT[j] = 1;
        ++shared;
      }
  const Kernel::Triangle_3 ts(points[s[0]], points[s[1]], points[s[2]]);
  const Kernel::Triangle_3 tt(points[t[0]], points[t[1]], points[t[2]]);
  if (shared == 0) return CGAL::do_intersect(ts, tt);
  if (shared == 3) return true;
  auto others = [&](const Tri& tri, const int* mask, std::vector<Point>& out) {
    for (int i = 0; i < 3; ++i)
      if (!mask[i]) out.push_back(points[tri[i]]);
  };
  std::vector<Point> restS, restT;
  others(s, sharedInS, restS);
  others(t, sharedInT, restT);
  if (shared == 1) {
    // Two triangles on one corner meet elsewhere only where the edge of one
    // facing that corner reaches into the other.
    return CGAL::do_intersect(Kernel::Segment_3(restS[0], restS[1]), tt) ||
           CGAL::do_intersect(Kernel::Segment_3(restT[0], restT[1]), ts);
  }
  // On a shared edge they overlap only when folded flat onto each other.
  Point edge[2];
  int k = 0;
  for (int i = 0; i < 3; ++i)
    if (sharedInS[i]) edge[k++] = points[s[i]];
  return CGAL::coplanar(edge[0], edge[1], restS[0], restT[0]) &&
         CGAL::coplanar_orientation(edge[0], edge[1], restS[0], restT[0]) == CGAL::POSITIVE;
}

// A triangle's box, named by its index.
using Box = CGAL::Box_intersection_d::Box_with_info_d<double, 3, std::size_t>;
Box BoxOf(const std::vector<Point>& points, const std::vector<Tri>& tris, std::size_t i) {
  const Tri& t = tris[i];
  return Box(points[t[0]].bbox() + points[t[1]].bbox() + points[t[2]].bbox(), i);
}

// The boxes of the triangles that can meet one of `fresh`: those overlapping
// the box of a run of fresh ones (the fresh triangles of a filling or a
// moved spot follow each other), so that the search is local to them.
std::vector<Box> BoxesNear(const std::vector<Point>& points, const std::vector<Tri>& tris,
                           const std::vector<Box>& fresh) {
  constexpr std::size_t kRun = 64;
  std::vector<CGAL::Bbox_3> near;
  for (std::size_t k = 0; k < fresh.size(); ++k) {
    if (k % kRun == 0) near.push_back(fresh[k].bbox());
    near.back() += fresh[k].bbox();
  }
  std::vector<Box> all;
  for (std::size_t i = 0; i < tris.size(); ++i) {
    const Box box = BoxOf(points, tris, i);
    if (std::any_of(near.begin(), near.end(), [&](const CGAL::Bbox_3& b) { return CGAL::do_overlap(b, box.bbox()); }))
      all.push_back(box);
  }
  return all;
}

// Flags the triangles from `first` on that meet any other triangle.
std::vector<char> MeetingTrianglesFrom(const std::vector<Point>& points, const std::vector<Tri>& tris,
                                       std::size_t first) {
  std::vector<Box> fresh;
  for (std::size_t i = first; i < tris.size(); ++i) fresh.push_back(BoxOf(points, tris, i));
  std::vector<Box> all = BoxesNear(points, tris, fresh);
  std::vector<char> bad(tris.size(), 0);
  CGAL::box_intersection_d(fresh.begin(), fresh.end(), all.begin(), all.end(), [&](const Box& a, const Box& b) {
    const std::size_t i = a.info(), j = b.info();
    if (i == j || bad[i]) return;
    if (TrianglesMeet(points, tris[i], tris[j])) bad[i] = 1;
  });
  return bad;
}

// Indices (into tris) of the triangles to delete before the query or found
// by it. The triangles hold no repeated point; degenerate and repeated ones
// are flagged here, and those that keep the rest from being an oriented
// manifold (removed as MakeManifold removes them, on a copy that is also
// oriented) so that CGAL's query runs on its half-edge mesh.
std::vector<char> SelfIntersectingTriangles(const std::vector<Point>& points, const std::vector<Tri>& tris) {
  std::vector<char> bad(tris.size(), 0);
  std::vector<std::pair<Tri, int>> sorted;
  sorted.reserve(tris.size());
  for (std::size_t i = 0; i < tris.size(); ++i) {
    if (IsDegenerate(points, tris[i])) bad[i] = 1;
    Tri key = tris[i];
    std::sort(key.begin(), key.end());
    sorted.emplace_back(key, static_cast<int>(i));
  }
  using Key = std::pair<Tri, int>;
  SortByPointFirst(
      sorted, [](const Key& k) { return k.first[0]; }, std::less<Key>());
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i].first == sorted[i - 1].first) bad[sorted[i].second] = bad[sorted[i - 1].second] = 1;

  std::vector<Tri> query;
  std::vector<int> origin;
  for (std::size_t i = 0; i < tris.size(); ++i)
    if (!bad[i]) {
      query.push_back(tris[i]);
      origin.push_back(static_cast<int>(i));
    }
  Mesh mesh;
  if (!BuildMesh(points, query, mesh)) {
    MakeManifold(query, points.size(), &origin);
    std::vector<char> kept(tris.size(), 0);
    for (int i : origin) kept[i] = 1;
    for (std::size_t i = 0; i < tris.size(); ++i)
      if (!kept[i]) bad[i] = 1;
    if (!BuildMesh(points, query, mesh)) {
      const std::vector<char> soup = SoupSelfIntersections(points, query);
      for (std::size_t f = 0; f < query.size(); ++f)
        if (soup[f]) bad[origin[f]] = 1;
      return bad;
    }
  }
  std::vector<std::pair<Mesh::Face_index, Mesh::Face_index>> pairs;
  PMP::self_intersections<Concurrency>(faces(mesh), mesh, std::back_inserter(pairs));
  for (const auto& pair : pairs) {
    bad[origin[static_cast<std::size_t>(pair.first)]] = 1;
    bad[origin[static_cast<std::size_t>(pair.second)]] = 1;
  }
  return bad;
}

// A triangle's fingerprint from its corners' coordinates, the same whatever
// the corners' order or numbering.
std::uint64_t Fingerprint(const std::vector<Point>& points, const Tri& t) {
  std::array<const Point*, 3> corners = {&points[t[0]], &points[t[1]], &points[t[2]]};
  std::sort(corners.begin(), corners.end(), [](const Point* a, const Point* b) { return *a < *b; });
  std::uint64_t hash = 0x9e3779b97f4a7c15ull;
  for (const Point* p : corners)
    for (int a = 0; a < 3; ++a) {
      double c = (*p)[a];
      if (c == 0) c = 0;  // -0 and +0 alike
      std::uint64_t bits;
      std::memcpy(&bits, &c, sizeof bits);
      hash ^= bits + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
      hash ^= hash >> 31;
      hash *= 0xbf58476d1ce4e5b9ull;
    }
  return hash;
}

// Of triangles that were pairwise free of intersections, plus a few fresh
// ones: flags the fresh ones that are degenerate or meet any other triangle,
// and the triangles they meet.
std::vector<char> FreshTrianglesMeeting(const std::vector<Point>& points, const std::vector<Tri>& tris,
                                        const std::vector<char>& fresh) {
  std::vector<char> bad(tris.size(), 0);
  std::vector<Box> changed;
  for (std::size_t i = 0; i < tris.size(); ++i) {
    if (!fresh[i]) continue;
    changed.push_back(BoxOf(points, tris, i));
    if (IsDegenerate(points, tris[i])) bad[i] = 1;
  }
  if (changed.empty()) return bad;
  std::vector<Box> all = BoxesNear(points, tris, changed);
  CGAL::box_intersection_d(changed.begin(), changed.end(), all.begin(), all.end(), [&](const Box& a, const Box& b) {
    const std::size_t i = a.info(), j = b.info();
    if (i == j) return;
    if (TrianglesMeet(points, tris[i], tris[j])) bad[i] = bad[j] = 1;
  });
  return bad;
}

// The rims that the boundary map next (point -> the point after it) closes,
// each as its points in order, in the order of the map. Every point is walked
// once; a walk that does not come back to its start is left out.
std::vector<std::vector<int>> ClosedLoops(const std::unordered_map<int, int>& next) {
  std::vector<std::vector<int>> loops;
  std::unordered_map<int, char> visited;
  for (const auto& entry : next) {
    if (visited.count(entry.first)) continue;
    std::vector<int> cycle;
    int at = entry.first;
    while (!visited.count(at)) {
      visited[at] = 1;
      cycle.push_back(at);
      auto it = next.find(at);
      if (it == next.end()) break;
      at = it->second;
    }
    if (at == entry.first) loops.push_back(std::move(cycle));
  }
  return loops;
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

// ---- closing the holes a repair made ----

// Above this many edges CGAL's exhaustive (cubic) hole triangulation costs
// seconds; larger polygons get only its Delaunay-restricted search.
constexpr std::size_t kMaxCubicHoleEdges = 400;
// Fillings that cross the surface are taken out with the triangles they
// cross, and the larger hole is filled again, this many times at most.
constexpr int kCloseRounds = 6;

// The polygons to close: in hole order (each runs as its hole's rim, against
// the triangles' edge directions). A rim without any edge of `own` is one
// polygon; where a rim mixes own and other edges, each run of at least two
// other edges is a polygon closed by the straight edge between the run's
// ends (the part of the scan's own border that the repair cut away).
struct HolePolygon {
  std::vector<int> points;
  bool wholeRim = true;  // false: closed by a new edge from its last point to its first
};

std::vector<HolePolygon> HolesToClose(const Soup& soup, const std::vector<std::uint64_t>& boundaryEdges,
                                      const CMeshBorder& own) {
  std::vector<HolePolygon> polygons;
  std::unordered_map<int, int> next;
  next.reserve(boundaryEdges.size() * 2);
  for (std::uint64_t e : boundaryEdges) next[static_cast<int>(e & 0xffffffffu)] = static_cast<int>(e >> 32);
  auto place = [&](int v, double out[3]) {
    const Point& p = soup.points[v];
    out[0] = p.x();
    out[1] = p.y();
    out[2] = p.z();
  };
  // A walk that does not come back to its start is no simple rim (a pinched point).
  for (const std::vector<int>& cycle : ClosedLoops(next)) {
    const std::size_t m = cycle.size();
    if (m < 3) continue;
    std::vector<char> ownEdge(m, 0);
    std::size_t ownCount = 0;
    for (std::size_t i = 0; i < m; ++i) {
      double a[3], b[3];
      place(cycle[i], a);
      place(cycle[(i + 1) % m], b);
      ownEdge[i] = own.Contains(a, b);
      ownCount += ownEdge[i];
    }
    if (ownCount == m) continue;
    if (ownCount == 0) {
      polygons.push_back({cycle, true});
      continue;
    }
    // Start right after an own edge, so that no run wraps around.
    std::size_t start = 0;
    while (!ownEdge[start]) ++start;
    start = (start + 1) % m;
    for (std::size_t step = 0; step < m;) {
      const std::size_t i = (start + step) % m;
      if (ownEdge[i]) {
        ++step;
        continue;
      }
      std::vector<int> run{cycle[i]};
      while (step < m && !ownEdge[(start + step) % m]) {
        ++step;
        run.push_back(cycle[(start + step) % m]);
      }
      if (run.size() >= 3) polygons.push_back({std::move(run), false});
    }
  }
  return polygons;
}

// The triangles of one polygon, oriented as the surrounding triangles
// expect; empty when there is none without a degenerate triangle or an edge
// the mesh already has. CGAL's hole triangulation over the polygon's points,
// told which of their pairs the mesh joins already, as its mesh form of the
// hole filling tells it (its point-list form cannot be told).
std::vector<Tri> TriangulatePolygon(const Soup& soup, const HolePolygon& polygon,
                                    const std::unordered_map<int, std::vector<int>>& linked) {
  using Triple = CGAL::Triple<int, int, int>;
  const std::vector<int>& corners = polygon.points;
  const int n = static_cast<int>(corners.size());
  std::unordered_map<int, int> localOf;
  for (int i = 0; i < n; ++i) localOf[corners[i]] = i;
  std::vector<std::pair<int, int>> existing;
  for (int i = 0; i < n; ++i) {
    const auto found = linked.find(corners[i]);
    if (found == linked.end()) continue;
    for (int w : found->second) {
      const auto other = localOf.find(w);
      if (other == localOf.end() || other->second <= i) continue;
      const int j = other->second;
      if (j == i + 1 || (i == 0 && j == n - 1)) {
        // A rim edge, or the closing edge of a run, which the mesh must not
        // have already.
        if (j == i + 1 || polygon.wholeRim) continue;
        return {};
      }
      existing.emplace_back(i, j);
    }
  }
  std::vector<Point> polyline;
  polyline.reserve(corners.size());
  for (int v : corners) polyline.push_back(soup.points[v]);

  std::vector<Triple> patch;
  std::vector<std::pair<int, int>> unfilled;
  CGAL::internal::Is_valid_existing_edges_and_degenerate_triangle isValid(existing);
  CGAL::internal::Tracer_polyline_incomplete<Triple, std::back_insert_iterator<std::vector<Triple>>,
                                             std::back_insert_iterator<std::vector<std::pair<int, int>>>>
      tracer(std::back_inserter(patch), std::back_inserter(unfilled));
  PMP::Hole_filling::Default_visitor visitor;
  // A nearly planar rim first, as a 2-D constrained Delaunay triangulation.
  const Kernel::Iso_cuboid_3 box = CGAL::bounding_box(polyline.begin(), polyline.end());
  const double maxSquaredDistance = CGAL::squared_distance(box.vertex(0), box.vertex(5)) / 16.0;
  if (!CGAL::internal::triangulate_hole_polyline_with_cdt(polyline, tracer, visitor, isValid, Kernel(),
                                                          maxSquaredDistance)) {
    patch.clear();
    unfilled.clear();
    using Calculator =
        CGAL::internal::Weight_calculator<CGAL::internal::Weight_min_max_dihedral_and_area,
                                          CGAL::internal::Is_valid_existing_edges_and_degenerate_triangle>;
    CGAL::internal::triangulate_hole_polyline(polyline, std::vector<Point>(), tracer, Calculator(isValid), visitor,
                                              true, corners.size() > kMaxCubicHoleEdges, Kernel());
  }
  if (!unfilled.empty() || static_cast<int>(patch.size()) != n - 2) return {};
  std::vector<Tri> tris;
  tris.reserve(patch.size());
  for (const Triple& p : patch) {
    const Tri t{corners[p.first], corners[p.second], corners[p.third]};
    if (IsDegenerate(soup.points, t)) return {};
    tris.push_back(t);
  }
  // The rim edge corners[0] -> corners[1] is the mesh edge the other way, so
  // the patch must run it this way.
  bool runsFirst = false;
  for (const Tri& t : tris)
    for (int k = 0; k < 3; ++k)
      if (t[k] == corners[0] && t[(k + 1) % 3] == corners[1]) runsFirst = true;
  if (!runsFirst)
    for (Tri& t : tris) std::swap(t[1], t[2]);
  return tris;
}

// Removes, at the given points of a manifold soup that is oriented and has
// no edge of more than two triangles, every fan of triangles but the largest
// (the first of equal ones), and again at the corners of what that removed,
// as MakeManifold does over all points.
void RemovePinches(std::vector<Tri>& tris, std::size_t pointCount, std::vector<int> points,
                   std::vector<int>& removedCorners) {
  for (int round = 0; round < 16 && !points.empty(); ++round) {
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    std::vector<char> asked(pointCount, 0);
    for (int v : points) asked[v] = 1;
    std::vector<std::vector<int>> incident(points.size());
    std::vector<int> slot(pointCount, -1);
    for (std::size_t i = 0; i < points.size(); ++i) slot[points[i]] = static_cast<int>(i);
    for (int f = 0; f < static_cast<int>(tris.size()); ++f)
      for (int v : tris[f])
        if (asked[v]) incident[slot[v]].push_back(f);
    std::vector<char> dead(tris.size(), 0);
    std::vector<int> next;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const int v = points[i];
      const std::vector<int>& around = incident[i];
      if (around.size() < 2) continue;
      // Triangles at v are joined across an edge (v, w) they both have.
      auto other = [&](int f, int k) {
        return tris[f][(std::find(tris[f].begin(), tris[f].end(), v) - tris[f].begin() + k) % 3];
      };
      std::vector<int> fan(around.size(), -1), fanSize;
      int fans = 0;
      for (std::size_t a = 0; a < around.size(); ++a) {
        if (fan[a] >= 0) continue;
        const int id = fans++;
        fanSize.push_back(0);
        std::vector<std::size_t> stack{a};
        fan[a] = id;
        while (!stack.empty()) {
          const std::size_t at = stack.back();
          stack.pop_back();
          ++fanSize[id];
          for (int k = 1; k <= 2; ++k) {
            const int w = other(around[at], k);
            for (std::size_t b = 0; b < around.size(); ++b)
              if (fan[b] < 0 && (other(around[b], 1) == w || other(around[b], 2) == w)) {
                fan[b] = id;
                stack.push_back(b);
              }
          }
        }
      }
      if (fans < 2) continue;
      const int keep = static_cast<int>(std::max_element(fanSize.begin(), fanSize.end()) - fanSize.begin());
      for (std::size_t a = 0; a < around.size(); ++a)
        if (fan[a] != keep && !dead[around[a]]) {
          dead[around[a]] = 1;
          next.insert(next.end(), tris[around[a]].begin(), tris[around[a]].end());
        }
    }
    RemoveFlagged(tris, dead);
    removedCorners.insert(removedCorners.end(), next.begin(), next.end());
    points.swap(next);
  }
}

// The border edges (directed as their triangle runs them, in the order
// BuildAdjacency lists them) after the triangles changed only at `touched`
// points: every triangle of an edge with a touched end is at that end, so
// those edges are counted again among the triangles at touched points, and
// the others keep what they were.
std::vector<std::uint64_t> BorderAfterLocalChange(const std::vector<Tri>& tris,
                                                  const std::vector<std::uint64_t>& border,
                                                  const std::vector<char>& touched) {
  std::vector<std::uint64_t> uses;
  for (const Tri& t : tris) {
    if (!touched[t[0]] && !touched[t[1]] && !touched[t[2]]) continue;
    for (int k = 0; k < 3; ++k) {
      const int a = t[k], b = t[(k + 1) % 3];
      if (touched[a] || touched[b])
        uses.push_back((static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
                       static_cast<std::uint32_t>(b));
    }
  }
  const auto keyOf = [](std::uint64_t e) {
    return EdgeKey(static_cast<int>(e >> 32), static_cast<int>(e & 0xffffffffu));
  };
  std::sort(uses.begin(), uses.end(), [&](std::uint64_t x, std::uint64_t y) { return keyOf(x) < keyOf(y); });
  std::vector<std::uint64_t> result;
  for (std::uint64_t e : border)
    if (!touched[static_cast<std::size_t>(e >> 32)] && !touched[static_cast<std::size_t>(e & 0xffffffffu)])
      result.push_back(e);
  for (std::size_t i = 0; i < uses.size();) {
    std::size_t j = i + 1;
    while (j < uses.size() && keyOf(uses[j]) == keyOf(uses[i])) ++j;
    if (j - i == 1) result.push_back(uses[i]);
    i = j;
  }
  std::sort(result.begin(), result.end(), [&](std::uint64_t x, std::uint64_t y) { return keyOf(x) < keyOf(y); });
  return result;
}

// Triangles from `first` on that meet another triangle, with the triangles
// before `first` that each of them meets.
std::vector<std::vector<std::size_t>> MeetingsFrom(const std::vector<Point>& points, const std::vector<Tri>& tris,
                                                   std::size_t first) {
  std::vector<Box> fresh;
  for (std::size_t i = first; i < tris.size(); ++i) fresh.push_back(BoxOf(points, tris, i));
  std::vector<Box> all = BoxesNear(points, tris, fresh);
  std::vector<std::vector<std::size_t>> met(tris.size() - first);
  CGAL::box_intersection_d(fresh.begin(), fresh.end(), all.begin(), all.end(), [&](const Box& a, const Box& b) {
    const std::size_t i = a.info(), j = b.info();
    if (i != j && TrianglesMeet(points, tris[i], tris[j])) met[i - first].push_back(j);
  });
  return met;
}

// Triangles of the polygons and strips (fans and strips split), counting what
// was not a triangle.
void ReadTriangles(vtkPolyData* mesh, std::vector<Tri>& tris, std::size_t& converted) {
  if (vtkCellArray* polys = mesh->GetPolys()) {
    ForEachCell(polys, [&](vtkIdType n, const vtkIdType* ids) {
      if (n != 3) ++converted;
      for (vtkIdType k = 1; k + 1 < n; ++k)
        tris.push_back({static_cast<int>(ids[0]), static_cast<int>(ids[k]), static_cast<int>(ids[k + 1])});
    });
  }
  if (vtkCellArray* strips = mesh->GetStrips()) {
    ForEachCell(strips, [&](vtkIdType n, const vtkIdType* ids) {
      ++converted;
      for (vtkIdType k = 0; k + 2 < n; ++k) {
        if (k % 2 == 0)
          tris.push_back({static_cast<int>(ids[k]), static_cast<int>(ids[k + 1]), static_cast<int>(ids[k + 2])});
        else
          tris.push_back({static_cast<int>(ids[k + 1]), static_cast<int>(ids[k]), static_cast<int>(ids[k + 2])});
      }
    });
  }
  const vtkIdType others = (mesh->GetVerts() ? mesh->GetVerts()->GetNumberOfCells() : 0) +
                           (mesh->GetLines() ? mesh->GetLines()->GetNumberOfCells() : 0);
  converted += static_cast<std::size_t>(others);
}

// Merges points at exactly the same place; returns the number merged.
std::size_t MergeCoincidentPoints(const std::vector<Point>& points, std::vector<Tri>& tris) {
  std::vector<int> order(points.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const Point &p = points[a], &q = points[b];
    if (p.x() != q.x()) return p.x() < q.x();
    if (p.y() != q.y()) return p.y() < q.y();
    if (p.z() != q.z()) return p.z() < q.z();
    return a < b;
  });
  std::vector<int> target(points.size());
  std::iota(target.begin(), target.end(), 0);
  std::size_t merged = 0;
  for (std::size_t i = 1; i < order.size(); ++i)
    if (points[order[i]] == points[order[i - 1]]) {
      target[order[i]] = target[order[i - 1]];
      ++merged;
    }
  if (merged)
    for (Tri& t : tris)
      for (int& v : t) v = target[v];
  return merged;
}

// Drops triangles that repeat a point, and all but the first of triangles
// over the same three points; returns the number dropped.
std::size_t RemoveRepeatedTriangles(std::vector<Tri>& tris) {
  std::vector<char> dead(tris.size(), 0);
  std::vector<std::pair<std::array<int, 3>, int>> keys;
  keys.reserve(tris.size());
  for (std::size_t i = 0; i < tris.size(); ++i) {
    const Tri& t = tris[i];
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) {
      dead[i] = 1;
      continue;
    }
    std::array<int, 3> key = t;
    std::sort(key.begin(), key.end());
    keys.emplace_back(key, static_cast<int>(i));
  }
  using Key = std::pair<std::array<int, 3>, int>;
  SortByPointFirst(
      keys, [](const Key& k) { return k.first[0]; }, std::less<Key>());
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (keys[i].first == keys[i - 1].first) dead[keys[i].second] = 1;
  return RemoveFlagged(tris, dead);
}

// Writes the triangles back with only the points they use; point attributes
// follow their points.
void WriteSoup(const Soup& soup, const std::vector<char>& pointMoved, vtkPolyData* mesh) {
  std::vector<vtkIdType> newId(soup.points.size(), -1);
  vtkIdType used = 0;
  for (const Tri& t : soup.tris)
    for (int v : t)
      if (newId[v] < 0) newId[v] = used++;

  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataType(mesh->GetPoints() ? mesh->GetPoints()->GetDataType() : VTK_FLOAT);
  points->SetNumberOfPoints(used);
  auto pointData = vtkSmartPointer<vtkPointData>::New();
  pointData->CopyAllocate(mesh->GetPointData(), used);
  for (std::size_t v = 0; v < soup.points.size(); ++v) {
    if (newId[v] < 0) continue;
    if (pointMoved[v])
      points->SetPoint(newId[v], soup.points[v].x(), soup.points[v].y(), soup.points[v].z());
    else
      points->SetPoint(newId[v], mesh->GetPoint(static_cast<vtkIdType>(v)));
    pointData->CopyData(mesh->GetPointData(), static_cast<vtkIdType>(v), newId[v]);
  }
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  polys->AllocateExact(static_cast<vtkIdType>(soup.tris.size()), static_cast<vtkIdType>(soup.tris.size() * 3));
  for (const Tri& t : soup.tris) {
    const vtkIdType ids[3] = {newId[t[0]], newId[t[1]], newId[t[2]]};
    polys->InsertNextCell(3, ids);
  }
  mesh->Initialize();
  mesh->SetPoints(points);
  mesh->GetPointData()->ShallowCopy(pointData);
  mesh->SetPolys(polys);
  mesh->Modified();
}

}  // namespace

vtkIdType CPolydataMethods::RemoveSelfIntersectionCells(vtkPolyData* mesh) {
  return RemoveSelfIntersectionCells(mesh, nullptr);
}

vtkIdType CPolydataMethods::RemoveSelfIntersectionCells(vtkPolyData* mesh, CSelfIntersectionMemory* memory) {
  if (!mesh || !mesh->GetPolys() || mesh->GetPolys()->GetNumberOfCells() == 0) {
    if (memory) memory->Clear();
    return 0;
  }
  // Cell ids of the triangles; polygons are numbered after vertices and lines.
  const vtkIdType polyOffset = (mesh->GetVerts() ? mesh->GetVerts()->GetNumberOfCells() : 0) +
                               (mesh->GetLines() ? mesh->GetLines()->GetNumberOfCells() : 0);
  std::vector<Tri> tris;
  std::vector<vtkIdType> cellOfTri;
  std::vector<vtkIdType> repeated;  // triangles over a repeated point are degenerate
  auto it = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
  vtkIdType index = 0;
  for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell(), ++index) {
    vtkIdType n;
    const vtkIdType* ids;
    it->GetCurrentCell(n, ids);
    if (n != 3) continue;
    if (ids[0] == ids[1] || ids[1] == ids[2] || ids[0] == ids[2]) {
      repeated.push_back(polyOffset + index);
      continue;
    }
    tris.push_back({static_cast<int>(ids[0]), static_cast<int>(ids[1]), static_cast<int>(ids[2])});
    cellOfTri.push_back(polyOffset + index);
  }
  const std::vector<Point> points = ReadPoints(mesh);
  std::vector<char> bad;
  std::vector<std::uint64_t> fingerprints;
  if (memory) {
    fingerprints.reserve(tris.size());
    for (const Tri& t : tris) fingerprints.push_back(Fingerprint(points, t));
  }
  if (memory && !memory->Empty()) {
    // Only worth it when few triangles are new since the last pass.
    std::vector<char> fresh(tris.size(), 0);
    std::vector<std::pair<std::uint64_t, std::size_t>> order;
    order.reserve(tris.size());
    for (std::size_t i = 0; i < tris.size(); ++i) order.emplace_back(fingerprints[i], i);
    std::sort(order.begin(), order.end());
    // Both in order: one walk along the memory instead of a search per triangle.
    const std::vector<std::uint64_t>& known = memory->Fingerprints();
    std::size_t at = 0;
    for (const auto& [fingerprint, i] : order) {
      while (at < known.size() && known[at] < fingerprint) ++at;
      fresh[i] = at == known.size() || known[at] != fingerprint;
    }
    // A copy of a known triangle is no known triangle.
    for (std::size_t k = 1; k < order.size(); ++k)
      if (order[k].first == order[k - 1].first) fresh[order[k].second] = fresh[order[k - 1].second] = 1;
    std::size_t freshCount = 0;
    for (char f : fresh) freshCount += f;
    if (freshCount == 0)
      bad.assign(tris.size(), 0);
    else if (freshCount * 10 <= tris.size())
      bad = FreshTrianglesMeeting(points, tris, fresh);
  }
  if (bad.size() != tris.size()) bad = SelfIntersectingTriangles(points, tris);
  std::vector<vtkIdType> doomed(repeated);
  for (std::size_t i = 0; i < bad.size(); ++i)
    if (bad[i]) doomed.push_back(cellOfTri[i]);
  if (memory) {
    std::vector<std::uint64_t> clean;
    clean.reserve(tris.size());
    for (std::size_t i = 0; i < tris.size(); ++i)
      if (!bad[i]) clean.push_back(fingerprints[i]);
    memory->Replace(std::move(clean));
  }
  if (doomed.empty()) return 0;
  if (polyOffset == 0 && !(mesh->GetStrips() && mesh->GetStrips()->GetNumberOfCells() > 0) &&
      mesh->GetCellData()->GetNumberOfArrays() == 0) {
    // Triangles only, nothing riding on them: the kept ones copied straight
    // into a new array, what VTK's cell deletion gives at a fraction of its cost.
    std::vector<char> gone(static_cast<std::size_t>(mesh->GetPolys()->GetNumberOfCells()), 0);
    for (vtkIdType cell : doomed) gone[static_cast<std::size_t>(cell)] = 1;
    auto kept = vtkSmartPointer<vtkCellArray>::New();
    kept->AllocateExact(static_cast<vtkIdType>(gone.size() - doomed.size()),
                        mesh->GetPolys()->GetNumberOfConnectivityIds());
    vtkIdType cell = 0;
    ForEachCell(mesh->GetPolys(), [&](vtkIdType n, const vtkIdType* ids) {
      if (!gone[static_cast<std::size_t>(cell++)]) kept->InsertNextCell(n, ids);
    });
    mesh->DeleteCells();
    mesh->SetPolys(kept);
  } else {
    mesh->BuildCells();
    for (vtkIdType cell : doomed) mesh->DeleteCell(cell);
    mesh->RemoveDeletedCells();
    mesh->DeleteCells();  // the cell table no longer matches
  }
  mesh->Modified();
  return static_cast<vtkIdType>(doomed.size());
}

vtkIdType CPolydataMethods::CloseHolesOutside(vtkPolyData* mesh, const CMeshBorder& own, vtkIdType* leftOpen) {
  if (leftOpen) *leftOpen = 0;
  if (!mesh || !mesh->GetPoints() || !mesh->GetPolys()) return 0;
  if (mesh->GetNumberOfCells() != mesh->GetPolys()->GetNumberOfCells()) return 0;  // triangles only
  Soup soup;
  soup.points = ReadPoints(mesh);
  std::size_t converted = 0;
  ReadTriangles(mesh, soup.tris, converted);
  if (converted > 0) return 0;
  for (const Tri& t : soup.tris)
    for (int v : t)
      if (v < 0 || v >= static_cast<int>(soup.points.size())) return 0;

  std::vector<std::uint64_t> border;
  {
    Adjacency adj = BuildAdjacency(soup.tris);
    if (adj.nonManifoldEdges) return 0;
    border = std::move(adj.boundaryEdges);
  }
  bool changed = false;
  std::size_t found = 0;
  for (int round = 0; round < kCloseRounds; ++round) {
    const std::vector<HolePolygon> polygons = HolesToClose(soup, border, own);
    if (round == 0) found = polygons.size();
    if (polygons.empty()) break;
    // The last round only takes out the fillings that cross.
    const bool last = round + 1 == kCloseRounds;
    std::vector<char> onRim(soup.points.size(), 0);
    for (const HolePolygon& polygon : polygons)
      for (int v : polygon.points) onRim[v] = 1;
    std::unordered_map<int, std::vector<int>> linked;
    for (const Tri& t : soup.tris)
      for (int k = 0; k < 3; ++k)
        if (onRim[t[k]] && onRim[t[(k + 1) % 3]]) {
          linked[t[k]].push_back(t[(k + 1) % 3]);
          linked[t[(k + 1) % 3]].push_back(t[k]);
        }

    const std::size_t firstAdded = soup.tris.size();
    std::vector<std::size_t> patchStart;
    for (const HolePolygon& polygon : polygons) {
      std::vector<Tri> patch = TriangulatePolygon(soup, polygon, linked);
      if (patch.empty()) continue;
      patchStart.push_back(soup.tris.size());
      soup.tris.insert(soup.tris.end(), patch.begin(), patch.end());
    }
    if (patchStart.empty()) break;
    patchStart.push_back(soup.tris.size());
    changed = true;

    // A filling that crosses the surface goes again, with the triangles it
    // crosses; one that only folds onto itself or another filling goes with
    // the ring of triangles around its rim. Either way the next round fills a
    // larger hole of another shape.
    const std::vector<std::vector<std::size_t>> met = MeetingsFrom(soup.points, soup.tris, firstAdded);
    std::vector<char> dead(soup.tris.size(), 0);
    std::vector<char> widen(soup.points.size(), 0);
    bool anyCrossing = false;
    bool anyWidening = false;
    for (std::size_t p = 0; p + 1 < patchStart.size(); ++p) {
      bool crossesSurface = false, crossesFilling = false;
      for (std::size_t g = patchStart[p]; g < patchStart[p + 1]; ++g)
        for (std::size_t other : met[g - firstAdded]) (other < firstAdded ? crossesSurface : crossesFilling) = true;
      if (!crossesSurface && !crossesFilling) continue;
      anyCrossing = true;
      for (std::size_t g = patchStart[p]; g < patchStart[p + 1]; ++g) {
        dead[g] = 1;
        if (last) continue;
        for (std::size_t other : met[g - firstAdded])
          if (other < firstAdded) dead[other] = 1;
        if (!crossesSurface)
          for (int v : soup.tris[g]) widen[v] = 1;
      }
      anyWidening = anyWidening || (!crossesSurface && !last);
    }
    if (anyWidening)
      for (std::size_t f = 0; f < firstAdded; ++f)
        for (int v : soup.tris[f]) dead[f] = dead[f] || widen[v];
    // Only the fillings' corners and those of what is taken out change
    // their edges' counts.
    std::vector<char> changedAt(soup.points.size(), 0);
    for (std::size_t f = firstAdded; f < soup.tris.size(); ++f)
      for (int v : soup.tris[f]) changedAt[v] = 1;
    if (!anyCrossing) {
      border = BorderAfterLocalChange(soup.tris, border, changedAt);
      continue;
    }
    std::vector<int> touched;
    for (std::size_t f = 0; f < soup.tris.size(); ++f)
      if (dead[f]) touched.insert(touched.end(), soup.tris[f].begin(), soup.tris[f].end());
    for (int v : touched) changedAt[v] = 1;
    RemoveFlagged(soup.tris, dead);
    // Taking triangles out may leave points where two fans touch, at the
    // corners of what was taken out only.
    std::vector<int> pinched;
    RemovePinches(soup.tris, soup.points.size(), std::move(touched), pinched);
    for (int v : pinched) changedAt[v] = 1;
    border = BorderAfterLocalChange(soup.tris, border, changedAt);
  }
  const std::size_t open = HolesToClose(soup, border, own).size();
  if (leftOpen) *leftOpen = static_cast<vtkIdType>(open);
  if (!changed) return 0;
  WriteSoup(soup, std::vector<char>(soup.points.size(), 0), mesh);
  return static_cast<vtkIdType>(found > open ? found - open : 0);
}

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

namespace {

// Orients each piece of a soup without repeated triangles the way most of its
// triangles ran and splits the points where it is no manifold: the pieces
// are walked across the edges of exactly two triangles (an edge where the
// walk meets itself turned is cut), and at each point every fan of
// triangles joined across such edges but the largest gets a copy of the
// point. Returns the number of copies appended to `points`.
std::size_t OrientAndSplit(std::vector<Point>& points, std::vector<Tri>& tris) {
  const Adjacency adj = BuildAdjacency(tris);
  std::vector<std::array<char, 3>> cut(tris.size(), {0, 0, 0});
  std::vector<char> flip(tris.size(), 0), seen(tris.size(), 0);
  std::vector<int> queue, members;
  for (int seed = 0; seed < static_cast<int>(tris.size()); ++seed) {
    if (seen[seed]) continue;
    seen[seed] = 1;
    queue.assign(1, seed);
    members.clear();
    std::size_t flips = 0;
    for (std::size_t first = 0; first < queue.size(); ++first) {
      const int f = queue[first];
      members.push_back(f);
      for (int k = 0; k < 3; ++k) {
        const int g = adj.neighbour[f][k];
        if (g < 0 || cut[f][k]) continue;
        // Consistent neighbours run the shared edge in opposite directions.
        const char want = adj.sameDirection[f][k] ? !flip[f] : flip[f];
        if (!seen[g]) {
          seen[g] = 1;
          flip[g] = want;
          flips += want;
          queue.push_back(g);
        } else if (flip[g] != want) {
          cut[f][k] = 1;
          for (int m = 0; m < 3; ++m)
            if (adj.neighbour[g][m] == f) cut[g][m] = 1;
        }
      }
    }
    if (2 * flips > members.size())
      for (int f : members) flip[f] = !flip[f];
  }
  // The fans are walked over the corners as they were read (the edge numbers
  // of the walk), the flips applied after.
  const std::size_t pointCount = points.size();
  const PointTriangles at = TrianglesAtPoints(tris, pointCount);
  const std::vector<int>& incident = at.incident;
  std::size_t copies = 0;
  std::vector<int> fan, fanSize, stack;
  for (std::size_t v = 0; v < pointCount; ++v) {
    const int begin = at.offsets[v], end = at.offsets[v + 1];
    if (end - begin < 2) continue;
    const int fans = WalkFans(
        tris, adj, at, v, [&cut](int f, int k) { return !cut[f][k]; }, fan, fanSize, stack);
    if (fans < 2) continue;
    const int keep = static_cast<int>(std::max_element(fanSize.begin(), fanSize.end()) - fanSize.begin());
    std::vector<int> copyOf(fans, -1);
    for (int i = begin; i < end; ++i) {
      const int id = fan[i - begin];
      if (id == keep) continue;
      if (copyOf[id] < 0) {
        copyOf[id] = static_cast<int>(points.size());
        points.push_back(points[v]);
        ++copies;
      }
      for (int& corner : tris[incident[i]])
        if (corner == static_cast<int>(v)) corner = copyOf[id];
    }
  }
  for (std::size_t f = 0; f < tris.size(); ++f)
    if (flip[f]) std::swap(tris[f][1], tris[f][2]);
  return copies;
}

// Whether the triangles form an oriented manifold: each edge used once or
// twice in opposite directions, and no point where two fans meet.
bool IsOrientedManifoldSoup(const std::vector<Tri>& tris, std::size_t pointCount) {
  const Adjacency adj = BuildAdjacency(tris);
  if (adj.nonManifoldEdges) return false;
  for (std::size_t f = 0; f < tris.size(); ++f)
    for (int k = 0; k < 3; ++k)
      if (adj.neighbour[f][k] >= 0 && adj.sameDirection[f][k]) return false;
  std::vector<char> out(pointCount, 0);
  for (std::uint64_t e : adj.boundaryEdges)
    if (out[e >> 32]++) return false;
  return true;
}

}  // namespace

vtkSmartPointer<vtkPolyData> CPolydataMethods::OrientedManifoldCopy(vtkPolyData* mesh) {
  if (!mesh || !mesh->GetPoints() || !mesh->GetPolys()) return nullptr;
  std::vector<Point> points = ReadPoints(mesh);
  std::vector<Tri> tris;
  tris.reserve(static_cast<std::size_t>(mesh->GetPolys()->GetNumberOfCells()));
  {
    const auto count = static_cast<vtkIdType>(points.size());
    auto it = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
    for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
      vtkIdType n;
      const vtkIdType* ids;
      it->GetCurrentCell(n, ids);
      if (n != 3 || std::any_of(ids, ids + 3, [count](vtkIdType id) { return id < 0 || id >= count; })) continue;
      tris.push_back({static_cast<int>(ids[0]), static_cast<int>(ids[1]), static_cast<int>(ids[2])});
    }
  }
  const std::size_t read = points.size();
  // The index work in linear passes (CGAL's soup functions cost several
  // times as much on a scan); CGAL's orientation takes what they leave.
  RemoveRepeatedTriangles(tris);
  if (tris.empty()) return nullptr;
  OrientAndSplit(points, tris);
  if (!IsOrientedManifoldSoup(tris, points.size())) {
    std::vector<std::array<std::size_t, 3>> soup;
    soup.reserve(tris.size());
    for (const Tri& t : tris) soup.push_back({std::size_t(t[0]), std::size_t(t[1]), std::size_t(t[2])});
    PMP::orient_polygon_soup(points, soup);
    tris.clear();
    for (const auto& t : soup) tris.push_back({static_cast<int>(t[0]), static_cast<int>(t[1]), static_cast<int>(t[2])});
  }

  // The copies are appended; the other points keep their exact coordinates.
  std::vector<vtkIdType> newId(points.size(), -1);
  vtkIdType used = 0;
  for (const Tri& t : tris)
    for (int v : t)
      if (newId[v] < 0) newId[v] = used++;
  auto out = vtkSmartPointer<vtkPoints>::New();
  out->SetDataType(mesh->GetPoints()->GetDataType());
  out->SetNumberOfPoints(used);
  for (std::size_t v = 0; v < points.size(); ++v) {
    if (newId[v] < 0) continue;
    if (v < read)
      out->SetPoint(newId[v], mesh->GetPoint(static_cast<vtkIdType>(v)));
    else
      out->SetPoint(newId[v], points[v].x(), points[v].y(), points[v].z());
  }
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  polys->AllocateExact(static_cast<vtkIdType>(tris.size()), static_cast<vtkIdType>(tris.size() * 3));
  for (const Tri& t : tris) {
    const vtkIdType ids[3] = {newId[t[0]], newId[t[1]], newId[t[2]]};
    polys->InsertNextCell(3, ids);
  }
  auto result = vtkSmartPointer<vtkPolyData>::New();
  result->SetPoints(out);
  result->SetPolys(polys);
  return result;
}
