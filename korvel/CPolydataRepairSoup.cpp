// The repair's triangle soup: reading, adjacency, the manifold pass, the
// crossing tests and the writing back.
#include "korvel/CPolydataRepairSoup.h"

#include <atomic>
#include <cmath>
#include <exception>
#include <thread>

#include <CGAL/box_intersection_d.h>

#include <vtkCellArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "korvel/CellWalk.h"

namespace repair_soup {

// Point i of the result is point i of the mesh, so the corner numbers of a triangle index it
// directly. A mesh without points gives an empty list.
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

// Points and triangles go in by their order after the clear, so vertex i is points[i] and face f
// is tris[f]; SelfIntersectingTriangles turns face numbers back into triangles on that ground.
// CGAL answers a face that would break the manifold with the null face: the build stops there and
// leaves `mesh` half filled, to be used by nobody.
bool BuildMesh(const std::vector<Point>& points, const std::vector<Tri>& tris, Mesh& mesh) {
  mesh.clear();
  // Three edges to a triangle, each shared by two, make 3/2 edges per triangle on a closed
  // surface. An open one has more, and the mesh then grows past the reserve.
  mesh.reserve(static_cast<Mesh::size_type>(points.size()), static_cast<Mesh::size_type>(tris.size() * 3 / 2),
               static_cast<Mesh::size_type>(tris.size()));
  for (const Point& p : points) mesh.add_vertex(p);
  for (const Tri& t : tris) {
    Mesh::Face_index f = mesh.add_face(Mesh::Vertex_index(t[0]), Mesh::Vertex_index(t[1]), Mesh::Vertex_index(t[2]));
    if (f == Mesh::null_face()) return false;
  }
  return true;
}

// Closes the gaps in place and keeps the order: `kept` never passes i, so no entry is overwritten
// before it is read. With dead = {0, 1, 0} triangles 0 and 2 stay, as 0 and 1. `origin`, when
// given, runs parallel to `tris` and is shifted with it, so it still names where each survivor
// came from.
std::size_t RemoveFlagged(std::vector<Tri>& tris, const std::vector<char>& dead, std::vector<int>* origin) {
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

// Edge k of a triangle runs from corner k to corner (k + 1) % 3, and neighbour[f][k] is the
// triangle across it. It stays -1 on a border edge and also on an edge of three or more triangles.
// A triangle naming a point twice would be paired with itself: (5, 5, 7) uses the edge 5-7 both
// ways.
Adjacency BuildAdjacency(const std::vector<Tri>& tris) {
  // Each edge's uses listed at its lower end (a counting sort straight from
  // the triangles), then the few at each point sorted by the other end:
  // the edges come out in the order of their keys. The points are split
  // into ranges, one to a hardware thread; each edge belongs to one range,
  // so the ranges write to different places, and their border edges are
  // joined in the order of the ranges.
  struct Use {
    int other;
    int tri;
    int corner;
  };
  // The highest point number in use sets the size of the table; without triangles it stays -1,
  // which leaves no groups and a single zero in `start`.
  int top = -1;
  for (const Tri& t : tris) top = std::max({top, t[0], t[1], t[2]});
  const std::size_t groups = static_cast<std::size_t>(top + 1);
  std::vector<int> start(groups + 1, 0);
  for (const Tri& t : tris)
    for (int k = 0; k < 3; ++k) ++start[std::min(t[k], t[(k + 1) % 3]) + 1];
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<Use> uses(static_cast<std::size_t>(start.back()));

  Adjacency adj;
  adj.neighbour.assign(tris.size(), {-1, -1, -1});
  adj.sameDirection.assign(tris.size(), {0, 0, 0});
  adj.onNonManifoldEdge.assign(tris.size(), 0);
  // Fewer than 65536 triangles give one range; 100000 give at most three. The outer maximum also
  // covers hardware_concurrency() answering 0 when it can't tell.
  const std::size_t ranges =
      std::max<std::size_t>(1, std::min<std::size_t>(std::thread::hardware_concurrency(), tris.size() / 32768));
  std::vector<std::vector<std::uint64_t>> boundary(ranges);
  std::vector<std::vector<int>> onNonManifold(ranges);
  const auto range = [&](std::size_t r) {
    // The ranges meet without gap or overlap: 10 points in 3 ranges are 0-2, 3-5 and 6-9.
    const int lo = static_cast<int>(r * groups / ranges), hi = static_cast<int>((r + 1) * groups / ranges);
    std::vector<int> fill(start.begin() + lo, start.begin() + hi);
    // Each range reads all the triangles and takes the edges whose lower end is its own. The
    // repeated reading spares the ranges any locking, since `fill` is local and the slots of
    // `uses` they write are disjoint.
    for (int f = 0; f < static_cast<int>(tris.size()); ++f)
      for (int k = 0; k < 3; ++k) {
        const int a = tris[f][k], b = tris[f][(k + 1) % 3];
        const int low = std::min(a, b);
        if (low >= lo && low < hi) uses[fill[low - lo]++] = {std::max(a, b), f, k};
      }
    for (int v = lo; v < hi; ++v) {
      Use* const first = uses.data() + start[v];
      Use* const last = uses.data() + start[v + 1];
      // The comparison is strict, so uses of the same edge stay in the order of their triangles,
      // and the result doesn't depend on the number of ranges.
      for (Use* i = first + 1; i < last; ++i)  // a handful each: insertion sort
        for (Use* j = i; j > first && j[-1].other > j[0].other; --j) std::swap(j[-1], j[0]);
      for (Use* i = first; i < last;) {
        Use* j = i + 1;
        while (j < last && j->other == i->other) ++j;
        if (j - i == 1) {
          const Tri& t = tris[i->tri];
          const int a = t[i->corner], b = t[(i->corner + 1) % 3];
          // The key keeps the direction the triangle runs the edge, start in the high half and end
          // in the low half; the edge from 5 to 2 is listed under point 2 but its high half is 5.
          // IsOrientedManifoldSoup counts the border edges leaving a point by that half.
          boundary[r].push_back((static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b));
        } else if (j - i == 2) {
          const Use& u = i[0];
          const Use& w = i[1];
          // Both uses join the same two points, so equal starting corners mean equal direction.
          // Triangles (0, 1, 2) and (1, 0, 3) start the edge 0-1 at 0 and at 1: opposite, as
          // consistent neighbours do.
          const bool same = tris[u.tri][u.corner] == tris[w.tri][w.corner];
          adj.neighbour[u.tri][u.corner] = w.tri;
          adj.neighbour[w.tri][w.corner] = u.tri;
          adj.sameDirection[u.tri][u.corner] = adj.sameDirection[w.tri][w.corner] = same;
        } else {
          // Listed here and flagged after the threads are done, because two ranges can come upon
          // the same triangle through different edges and would write the same flag.
          for (Use* k = i; k < j; ++k) onNonManifold[r].push_back(k->tri);
        }
        i = j;
      }
    }
  };
  RunOnThreads(ranges, range);
  for (std::size_t r = 0; r < ranges; ++r) {
    adj.boundaryEdges.insert(adj.boundaryEdges.end(), boundary[r].begin(), boundary[r].end());
    for (int f : onNonManifold[r]) adj.onNonManifoldEdge[f] = 1;
    adj.nonManifoldEdges = adj.nonManifoldEdges || !onNonManifold[r].empty();
  }
  return adj;
}

// The tests build on each other: the walks below need edges of at most two triangles that run them
// in opposite directions, which the first two checks ensure. An empty list passes, and so does a
// point with one triangle or none.
bool IsOrientedManifold(const std::vector<Tri>& tris, std::size_t pointCount) {
  const Adjacency adj = BuildAdjacency(tris);
  if (adj.nonManifoldEdges) return false;
  for (const auto& same : adj.sameDirection)
    if (same[0] || same[1] || same[2]) return false;
  // Walking around a point from one of its triangles, across the edges at
  // the point, reaches all of them only when they are one fan.
  std::vector<int> count(pointCount, 0), start(pointCount, -1);
  for (int f = 0; f < static_cast<int>(tris.size()); ++f)
    for (int v : tris[f]) {
      ++count[v];
      if (start[v] < 0) start[v] = f;
    }
  const auto cornerOf = [&](int f, int v) { return tris[f][0] == v ? 0 : tris[f][1] == v ? 1 : 2; };
  for (std::size_t v = 0; v < pointCount; ++v) {
    if (count[v] < 2) continue;
    const int p = static_cast<int>(v);
    // The starting triangle counts as reached. From (p, a, b) the edge leaving p is p-a; the
    // neighbour across it runs a-p, as in (a, p, c), so its own edge leaving p is p-c, the next
    // one round. The test against count[v] bounds the loop.
    int reached = 1;
    bool closed = false;
    // One way round: across the edge leaving the point.
    for (int f = adj.neighbour[start[v]][cornerOf(start[v], p)]; f >= 0 && reached <= count[v];
         f = adj.neighbour[f][cornerOf(f, p)]) {
      // Back at the start the triangles form a closed ring. The walk the other way would count
      // them a second time, so it is skipped.
      if (f == start[v]) {
        closed = true;
        break;
      }
      ++reached;
    }
    // The other way, from a border: across the edge coming in.
    if (!closed)
      for (int f = adj.neighbour[start[v]][(cornerOf(start[v], p) + 2) % 3]; f >= 0 && reached <= count[v];
           f = adj.neighbour[f][(cornerOf(f, p) + 2) % 3])
        ++reached;
    // Triangles left over belong to another fan that touches this one at the point alone.
    if (reached != count[v]) return false;
  }
  return true;
}

// The triangles at point v are incident[offsets[v]] up to but not including incident[offsets[v +
// 1]], in rising order. For (0, 1, 2) and (0, 2, 3) over 4 points the offsets are 0, 2, 3, 5, 6,
// and point 2 has entries 3 and 4, triangles 0 and 1. Corner numbers must lie below `pointCount`.
PointTriangles TrianglesAtPoints(const std::vector<Tri>& tris, std::size_t pointCount) {
  PointTriangles at;
  at.offsets.assign(pointCount + 1, 0);
  for (const Tri& t : tris)
    for (int v : t) ++at.offsets[v + 1];
  std::partial_sum(at.offsets.begin(), at.offsets.end(), at.offsets.begin());
  at.incident.resize(at.offsets.back());
  // A copy of the starts serves as the write positions, so that the offsets themselves stay as
  // they are.
  std::vector<int> fill(at.offsets.begin(), at.offsets.end() - 1);
  for (int f = 0; f < static_cast<int>(tris.size()); ++f)
    for (int v : tris[f]) at.incident[fill[v]++] = f;
  return at;
}

namespace {

// Whether the `count` triangles at v are one fan: walked from `first` along
// the edges at v (two to a triangle, each shared by at most two), both ways
// unless the walk comes round. Says so only when it reached them all; on
// anything else the full fan walk decides.
bool OneFan(const std::vector<Tri>& tris, const Adjacency& adj, int v, int first, int count) {
  const auto cornerOf = [&](int f) { return tris[f][0] == v ? 0 : tris[f][1] == v ? 1 : 2; };
  const int c = cornerOf(first);
  int reached = 1;
  // The triangles needn't be oriented alike yet, so "the edge leaving v" gives no steady direction
  // here, unlike in IsOrientedManifold. The walk instead goes on through whichever edge at v
  // doesn't lead back to the triangle it came from.
  for (const int side : {c, (c + 2) % 3}) {
    int previous = first;
    int f = adj.neighbour[first][side];
    while (f >= 0 && f != first && reached <= count) {
      ++reached;
      const int k = cornerOf(f);
      const int a = adj.neighbour[f][k], b = adj.neighbour[f][(k + 2) % 3];
      // Two triangles sharing both their edges at v: the previous triangle doesn't tell which edge
      // was crossed, so the answer is left to WalkFans.
      if (a == b) return false;
      const int next = a == previous ? b : a;
      previous = f;
      f = next;
    }
    // The ring is closed and counted in full; the second side would count it again.
    if (f == first) break;
  }
  return reached == count;
}

}  // namespace

// Removes triangles until what is left can be oriented, then turns the minority in each piece. A
// round handles one kind of trouble at a time: edges of three or more triangles first, as the
// later steps need a single neighbour across an edge, then orientation conflicts and pinched
// points together. A round that removes something starts over with a new adjacency; one that
// removes nothing flips, fills in the result and returns.
ManifoldResult MakeManifold(std::vector<Tri>& tris, std::size_t pointCount, std::vector<int>* origin) {
  ManifoldResult result;
  // Taking triangles out can make new trouble, for instance a point left with two fans once the
  // triangles between them are gone, hence the repetition. The bound ends it after 16 rounds.
  for (int round = 0; round < 16; ++round) {
    Adjacency adj = BuildAdjacency(tris);
    std::vector<char> dead(tris.size(), 0);
    bool any = false;
    if (adj.nonManifoldEdges) {
      // All triangles on such an edge go, not just the surplus: an edge of three triangles loses
      // the three.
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
      // The queue is read by index while it grows, so a piece is finished when `first` catches up
      // with its end.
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
            // The walk has come round to a triangle that would have to face both ways, as on a
            // Möbius band. Both triangles at the edge go, which cuts the piece open there.
            dead[f] = dead[g] = 1;
            any = true;
          }
        }
      }
      // The seed's direction was arbitrary, so the majority decides: with 6 flips among 10
      // triangles the choice is inverted and 4 are turned instead. A tie keeps the seed's
      // direction.
      if (2 * flips > members.size())
        for (int f : members) flip[f] = !flip[f];
    }

    // Fans around each vertex: triangles at the vertex joined across edges
    // that contain it.
    // Each point on its own, in ranges on the hardware threads; the
    // triangles to drop are listed per range, as neighbouring points share
    // triangles.
    const PointTriangles at = TrianglesAtPoints(tris, pointCount);
    const std::vector<int>& incident = at.incident;
    const std::size_t ranges =
        std::max<std::size_t>(1, std::min<std::size_t>(std::thread::hardware_concurrency(), pointCount / 16384));
    std::vector<std::vector<int>> pinched(ranges);
    const auto range = [&](std::size_t r) {
      // Work space reused from point to point, one set to a range so that the threads share none.
      std::vector<int> fan, fanSize, stack;
      for (std::size_t v = r * pointCount / ranges, last = (r + 1) * pointCount / ranges; v < last; ++v) {
        const int begin = at.offsets[v], end = at.offsets[v + 1];
        // A single triangle can't be pinched, and OneFan settles the plain case cheaply; what
        // remains goes to the full walk.
        if (end - begin < 2 || OneFan(tris, adj, static_cast<int>(v), incident[begin], end - begin)) continue;
        const int fans = WalkFans(
            tris, adj, at, v, [](int, int) { return true; }, fan, fanSize, stack);
        if (fans < 2) continue;
        // Of fans equally large the first one stays, since max_element returns the first maximum.
        const int keep = static_cast<int>(std::max_element(fanSize.begin(), fanSize.end()) - fanSize.begin());
        for (int i = begin; i < end; ++i)
          if (fan[i - begin] != keep) pinched[r].push_back(incident[i]);
      }
    };
    RunOnThreads(ranges, range);
    for (const std::vector<int>& list : pinched)
      for (int f : list) {
        dead[f] = 1;
        any = true;
      }

    if (any) {
      // The flips found in this round are dropped with it: they are numbered by the old triangles,
      // and the pieces may have come apart.
      result.removed += RemoveFlagged(tris, dead, origin);
      continue;
    }
    for (std::size_t f = 0; f < tris.size(); ++f)
      if (flip[f]) {
        // Swapping two corners reverses the three edges and also renumbers them: (a, b, c) has a-b
        // as edge 0, (a, c, b) has it as edge 2. The neighbours stored by edge number no longer
        // fit, which is why the adjacency is built again below after a flip.
        std::swap(tris[f][1], tris[f][2]);
        ++result.flipped;
      }
    result.component = std::move(component);
    // Flipping keeps the pairing of edges; only the directions change.
    result.adjacency = result.flipped ? BuildAdjacency(tris) : std::move(adj);
    return result;
  }
  // Reached when the last round still removed triangles. The adjacency matches the remaining
  // triangles, but they have not been oriented or checked again, and they all carry piece number
  // 0.
  result.adjacency = BuildAdjacency(tris);
  result.component.assign(tris.size(), 0);
  return result;
}

// Corners at the same place count as collinear too, so this also catches triangles over different
// point numbers with equal coordinates.
bool IsDegenerate(const std::vector<Point>& points, const Tri& t) {
  return CGAL::collinear(points[t[0]], points[t[1]], points[t[2]]);
}

// Decides by how many corners the two share, since neighbours touch there by right. Corners are
// compared by number, not by place: two triangles touching at equal coordinates under different
// numbers share nothing and so do meet. Three shared corners make a repeated triangle, which
// counts as meeting.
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
  // Collects the corners not shared: two when one is shared, one when two are, so two places are
  // enough.
  const auto others = [&](const Tri& tri, const int* mask, Point* out) {
    for (int i = 0; i < 3; ++i)
      if (!mask[i]) *out++ = points[tri[i]];
  };
  Point restS[2], restT[2];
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
  // The coplanar test must come first, as coplanar_orientation requires its points in one plane.
  // POSITIVE means both free corners lie on the same side of the edge: over the edge (0,0)-(1,0),
  // corners (0,1) and (1,1) overlap, while (0,1) and (0,-1) are flat neighbours and pass.
  return CGAL::coplanar(edge[0], edge[1], restS[0], restT[0]) &&
         CGAL::coplanar_orientation(edge[0], edge[1], restS[0], restT[0]) == CGAL::POSITIVE;
}

// The triangle's number travels in the box's info, from which the callbacks of the box queries
// read it back.
Box BoxOf(const std::vector<Point>& points, const std::vector<Tri>& tris, std::size_t i) {
  const Tri& t = tris[i];
  return Box(points[t[0]].bbox() + points[t[1]].bbox() + points[t[2]].bbox(), i);
}

// Flags both triangles of each meeting pair. The boxes are cut into bands along one axis, worker
// threads take the bands one after another, and the exact test runs on pairs whose boxes overlap.
// Degenerate triangles aren't looked for here.
std::vector<char> MeetingTriangles(const std::vector<Point>& points, const std::vector<Tri>& tris) {
  // Boxes known by their address, and the bands' lists of pointers to them:
  // the query sorts the lists, the boxes stay where they are.
  using PlacedBox =
      CGAL::Box_intersection_d::Box_with_info_d<double, 3, int, CGAL::Box_intersection_d::ID_FROM_BOX_ADDRESS>;
  const std::size_t n = tris.size();
  std::vector<char> bad(n, 0);
  if (n < 2) return bad;
  std::vector<PlacedBox> boxes;
  boxes.reserve(n);
  CGAL::Bbox_3 whole;
  for (std::size_t i = 0; i < n; ++i) {
    const Tri& t = tris[i];
    boxes.emplace_back(points[t[0]].bbox() + points[t[1]].bbox() + points[t[2]].bbox(), static_cast<int>(i));
    whole += boxes.back().bbox();
  }
  // The bands lie along the longest side of the whole, where a box reaches into the fewest of
  // them.
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (whole.max(a) - whole.min(a) > whole.max(axis) - whole.min(axis)) axis = a;
  const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
  // More bands than threads, so that a band dense with pairs does not hold the rest up.
  const std::size_t bands = std::max<std::size_t>(1, std::min(4 * threads, n / 4096));
  std::vector<double> lows;
  // Some 64 box starts per band are sampled and sorted, and the limits taken at even steps among
  // them, so that bands hold about equally many starting boxes even where the triangles are
  // unevenly spread. For 100000 triangles and 16 bands that is every 97th box.
  const std::size_t step = std::max<std::size_t>(1, n / (64 * bands));
  for (std::size_t i = 0; i < n; i += step) lows.push_back(boxes[i].min_coord(axis));
  std::sort(lows.begin(), lows.end());
  std::vector<double> limits;
  for (std::size_t b = 1; b < bands; ++b) limits.push_back(lows[b * lows.size() / bands]);
  // Counts the limits not above x, so a box starting on a limit belongs to the band after it: with
  // limits 2 and 5, x = 1 is in band 0, 2 in band 1 and 7 in band 2.
  const auto bandOf = [&](double x) {
    return static_cast<std::size_t>(std::upper_bound(limits.begin(), limits.end(), x) - limits.begin());
  };
  // A pair is looked at in the band where the box that starts later (the
  // higher index of two that start together) starts: that band's own boxes
  // against every box reaching into it, which holds each box the later one
  // can overlap.
  std::vector<std::vector<const PlacedBox*>> own(bands), reaching(bands);
  for (const PlacedBox& box : boxes) {
    const std::size_t first = bandOf(box.min_coord(axis)), last = bandOf(box.max_coord(axis));
    own[first].push_back(&box);
    for (std::size_t b = first; b <= last; ++b) reaching[b].push_back(&box);
  }
  // A strict order: of two different boxes exactly one is later, and a box isn't later than
  // itself. A pair that the query reports both ways round is thus tested once, and a box paired
  // with itself is dropped.
  const auto later = [axis](const PlacedBox* a, const PlacedBox* b) {
    const double x = a->min_coord(axis), y = b->min_coord(axis);
    return x > y || (x == y && a->info() > b->info());
  };
  // One list to a worker, so that findings need no lock; they are merged after the threads have
  // joined.
  std::vector<std::vector<int>> found(std::min(threads, bands));
  std::vector<std::exception_ptr> failures(found.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&](std::size_t worker) {
    try {
      // The shared counter hands out the bands, so a worker done early takes the next one.
      for (std::size_t b = next++; b < bands; b = next++)
        CGAL::box_intersection_d(own[b].begin(), own[b].end(), reaching[b].begin(), reaching[b].end(),
                                 [&](const PlacedBox* x, const PlacedBox* y) {
                                   if (!later(x, y)) return;
                                   const int i = x->info(), j = y->info();
                                   if (TrianglesMeet(points, tris[i], tris[j])) {
                                     found[worker].push_back(i);
                                     found[worker].push_back(j);
                                   }
                                 });
    } catch (...) {
      // An exception leaving a thread's function would end the program; it is kept and thrown
      // again on the calling thread.
      failures[worker] = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  for (std::size_t w = 1; w < found.size(); ++w) workers.emplace_back(work, w);
  // The calling thread is worker 0. The join comes before the rethrow because destroying a thread
  // not yet joined ends the program as well.
  work(0);
  for (std::thread& worker : workers) worker.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  for (const std::vector<int>& list : found)
    for (int i : list) bad[static_cast<std::size_t>(i)] = 1;
  return bad;
}

// Returns, in the order of the triangles and once each, the boxes that overlap some fresh box. The
// fresh triangles are among them, as they overlap themselves, so callers have to skip pairs of
// equal number.
std::vector<Box> BoxesNear(const std::vector<Point>& points, const std::vector<Tri>& tris,
                           const std::vector<Box>& fresh) {
  std::vector<Box> all;
  if (fresh.empty()) return all;
  // The fresh boxes listed in the cells of a grid over them that they cover
  // (about a dozen to a cell): a triangle's box is tested only against those
  // in its own cells.
  const int cellsPerSide = std::clamp(static_cast<int>(std::cbrt(4.0 * static_cast<double>(fresh.size()))), 4, 64);
  CGAL::Bbox_3 span;
  for (const Box& b : fresh) span += b.bbox();
  double size[3];
  for (int a = 0; a < 3; ++a) size[a] = (span.max(a) - span.min(a)) / cellsPerSide;
  const auto cellOf = [&](double x, int a) {
    // Fresh boxes flat along an axis have cells of no width there; one layer then takes
    // everything, without a division by zero.
    if (!(size[a] > 0)) return 0;
    // The upper end of the span divides to cellsPerSide, one past the last cell, and is brought
    // back. Clamping keeps the order of coordinates, so two overlapping boxes still have a cell in
    // common.
    return std::clamp(static_cast<int>((x - span.min(a)) / size[a]), 0, cellsPerSide - 1);
  };
  // Visits the cells a box covers until `visit` returns true.
  const auto forCells = [&](const CGAL::Bbox_3& b, auto visit) {
    const int x0 = cellOf(b.xmin(), 0), x1 = cellOf(b.xmax(), 0), y0 = cellOf(b.ymin(), 1), y1 = cellOf(b.ymax(), 1),
              z0 = cellOf(b.zmin(), 2), z1 = cellOf(b.zmax(), 2);
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y)
        for (int z = z0; z <= z1; ++z)
          if (visit((static_cast<std::size_t>(x) * cellsPerSide + y) * cellsPerSide + z)) return;
  };
  const std::size_t cellCount = static_cast<std::size_t>(cellsPerSide) * cellsPerSide * cellsPerSide;
  // Counted in one pass and filled in a second over the same cells, as in TrianglesAtPoints; a box
  // is listed in each cell it covers.
  std::vector<std::size_t> start(cellCount + 1, 0);
  for (const Box& b : fresh)
    forCells(b.bbox(), [&](std::size_t c) {
      ++start[c + 1];
      return false;
    });
  std::partial_sum(start.begin(), start.end(), start.begin());
  // Pointers into the boxes of `fresh`, which must stay unchanged while the grid is in use.
  std::vector<const CGAL::Bbox_3*> listed(start.back());
  std::vector<std::size_t> fill(start.begin(), start.end() - 1);
  for (const Box& b : fresh)
    forCells(b.bbox(), [&](std::size_t c) {
      listed[fill[c]++] = &b.bbox();
      return false;
    });
  // The triangles in slices on the hardware threads, joined in order.
  const std::size_t slices =
      std::max<std::size_t>(1, std::min<std::size_t>(std::thread::hardware_concurrency(), tris.size() / 16384));
  std::vector<std::vector<Box>> near(slices);
  RunOnThreads(slices, [&](std::size_t s) {
    for (std::size_t i = s * tris.size() / slices, end = (s + 1) * tris.size() / slices; i < end; ++i) {
      const Box box = BoxOf(points, tris, i);
      if (!CGAL::do_overlap(span, box.bbox())) continue;
      forCells(box.bbox(), [&](std::size_t c) {
        for (std::size_t k = start[c]; k < start[c + 1]; ++k)
          if (CGAL::do_overlap(*listed[k], box.bbox())) {
            near[s].push_back(box);
            // One overlap is enough: ending the visit here keeps a box that covers several cells
            // from being added twice.
            return true;
          }
        return false;
      });
    }
  });
  for (const std::vector<Box>& slice : near) all.insert(all.end(), slice.begin(), slice.end());
  return all;
}

// Flags triangles from `first` on that meet any other, old or new; an older triangle they meet is
// not flagged, unlike in FreshTrianglesMeeting. Two new ones that meet are both flagged, each from
// its own side, as both are also in `all`.
std::vector<char> MeetingTrianglesFrom(const std::vector<Point>& points, const std::vector<Tri>& tris,
                                       std::size_t first) {
  std::vector<Box> fresh;
  for (std::size_t i = first; i < tris.size(); ++i) fresh.push_back(BoxOf(points, tris, i));
  std::vector<Box> all = BoxesNear(points, tris, fresh);
  std::vector<char> bad(tris.size(), 0);
  CGAL::box_intersection_d(fresh.begin(), fresh.end(), all.begin(), all.end(), [&](const Box& a, const Box& b) {
    const std::size_t i = a.info(), j = b.info();
    // Once a triangle is flagged further partners change nothing, which saves their exact tests.
    if (i == j || bad[i]) return;
    if (TrianglesMeet(points, tris[i], tris[j])) bad[i] = 1;
  });
  return bad;
}

// `next` leads from a point to the one after it. 1-2-3-1 comes out as one loop of three points,
// while 4-5-6 with nothing after 6 is dropped. The order of the loops and the point each starts at
// follow the hash map and shouldn't be relied on.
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
      // A dead end: `at` has no successor while the starting point has one, so they differ and the
      // chain isn't reported.
      if (it == next.end()) break;
      at = it->second;
    }
    if (at == entry.first) loops.push_back(std::move(cycle));
  }
  return loops;
}

// Appends to `tris` and adds to `converted`, clearing neither. Polygons are cut as a fan from
// their first corner: (a, b, c, d) becomes (a, b, c) and (a, c, d). A cell of fewer than three
// points yields no triangle but still counts as converted.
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
      // Every second triangle of a strip runs the other way, so its first two corners are swapped:
      // 0 1 2 3 4 gives (0, 1, 2), (2, 1, 3) and (2, 3, 4).
      for (vtkIdType k = 0; k + 2 < n; ++k) {
        if (k % 2 == 0)
          tris.push_back({static_cast<int>(ids[k]), static_cast<int>(ids[k + 1]), static_cast<int>(ids[k + 2])});
        else
          tris.push_back({static_cast<int>(ids[k + 1]), static_cast<int>(ids[k]), static_cast<int>(ids[k + 2])});
      }
    });
  }
  // Vertices and lines yield no triangles; they are merely counted.
  const vtkIdType others = (mesh->GetVerts() ? mesh->GetVerts()->GetNumberOfCells() : 0) +
                           (mesh->GetLines() ? mesh->GetLines()->GetNumberOfCells() : 0);
  converted += static_cast<std::size_t>(others);
}

// Gives each triangle the number of the first one over the same three points, in whatever order or
// direction, its own number if it is that first one, and -1 if it names a point twice: (0, 1, 2),
// (2, 0, 1), (3, 3, 4) give 0, 0, -1.
std::vector<int> FirstOverSamePoints(const std::vector<Tri>& tris) {
  // A hash table of the sorted corners: a sort of all the triangles' keys
  // costs several times as much.
  std::vector<int> first(tris.size(), -1);
  // A power of two, so that a mask replaces the remainder, and at least twice the number of
  // triangles: 10 need 32 slots. Half the table stays empty, so a search ends at a free slot.
  std::size_t size = 16;
  while (size < 2 * tris.size()) size *= 2;
  const std::size_t mask = size - 1;
  std::vector<int> table(size, -1);
  const auto sorted = [](Tri t) {
    if (t[0] > t[1]) std::swap(t[0], t[1]);
    if (t[1] > t[2]) std::swap(t[1], t[2]);
    if (t[0] > t[1]) std::swap(t[0], t[1]);
    return t;
  };
  for (std::size_t i = 0; i < tris.size(); ++i) {
    const Tri& t = tris[i];
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
    const Tri key = sorted(t);
    std::uint64_t hash = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(key[0])) << 32 |
                          static_cast<std::uint32_t>(key[1])) *
                         0x9e3779b97f4a7c15ull;
    hash = (hash ^ (hash >> 31) ^ static_cast<std::uint32_t>(key[2])) * 0xbf58476d1ce4e5b9ull;
    for (std::size_t slot = static_cast<std::size_t>(hash ^ (hash >> 29)) & mask;; slot = (slot + 1) & mask) {
      const int id = table[slot];
      if (id < 0) {
        table[slot] = static_cast<int>(i);
        first[i] = static_cast<int>(i);
        break;
      }
      // Different corners can land on the same slot, so the corners themselves are compared; on a
      // mismatch the search moves to the next slot.
      if (sorted(tris[id]) == key) {
        first[i] = id;
        break;
      }
    }
  }
  return first;
}

std::size_t RemoveRepeatedTriangles(std::vector<Tri>& tris) {
  const std::vector<int> first = FirstOverSamePoints(tris);
  std::vector<char> dead(tris.size(), 0);
  // A triangle naming a point twice has -1 here, which equals no index, so it goes as well. Of
  // repeated ones the first stays, with its own direction.
  for (std::size_t i = 0; i < tris.size(); ++i) dead[i] = first[i] != static_cast<int>(i);
  return RemoveFlagged(tris, dead);
}

// Replaces the mesh by the soup. Points are numbered by first use and those no triangle uses are
// left out: (4, 2, 7), (2, 4, 9) turn 4, 2, 7, 9 into 0, 1, 2, 3. Soup point v must be point v of
// the mesh, as its data, and its place if not moved, are read from there. Cell data are not
// carried over.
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
  // Comes after the last read of the old points and their data, which it discards.
  mesh->Initialize();
  mesh->SetPoints(points);
  mesh->GetPointData()->ShallowCopy(pointData);
  mesh->SetPolys(polys);
  mesh->Modified();
}

}  // namespace repair_soup
