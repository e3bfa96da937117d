// Closing the holes a repair made (outside the scan's own border): each
// rim filled by CGAL's hole triangulation, and a filling that crosses the
// surface taken out with what it crosses and the larger hole filled again.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/box_intersection_d.h>

#include <vtkCellArray.h>
#include <vtkPolyData.h>

#include "korvel/CMeshBorder.h"
#include "korvel/CPolydataMethods.h"
#include "korvel/CPolydataRepairSoup.h"

using namespace repair_soup;

namespace {

// Above this many edges CGAL's exhaustive (cubic) hole triangulation costs
// more than a few milliseconds; larger polygons get only its
// Delaunay-restricted search, and are split where that finds nothing.
constexpr int kMaxCubicHoleEdges = 64;
constexpr int kMaxSplitDepth = 8;
constexpr std::size_t kSplitChordsTried = 3;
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

// The triangles of a closed polyline (local indices, each running the
// polyline's edges in its order), none over a pair in `existing`; empty when
// none is found. A nearly planar rim is a 2-D constrained Delaunay
// triangulation; any other CGAL's search restricted to the 3-D Delaunay
// triangulation of its points, then, for a short rim only, its exhaustive
// (cubic) search. A long rim the restricted search refuses is split along
// its shortest chord between parts of at least a quarter of its points and
// each part filled on its own: the exhaustive search costs a tenth of a
// second or more from a few hundred points on, and the repair meets such
// rims round after round where it cut out a crumpled patch.
std::vector<Tri> PolylinePatch(const std::vector<Point>& polyline, std::vector<std::pair<int, int>> existing,
                               int depth) {
  using Triple = CGAL::Triple<int, int, int>;
  const int n = static_cast<int>(polyline.size());
  std::vector<Triple> patch;
  std::vector<std::pair<int, int>> unfilled;
  // Sorts `existing` (each pair lower end first).
  CGAL::internal::Is_valid_existing_edges_and_degenerate_triangle isValid(existing);
  CGAL::internal::Tracer_polyline_incomplete<Triple, std::back_insert_iterator<std::vector<Triple>>,
                                             std::back_insert_iterator<std::vector<std::pair<int, int>>>>
      tracer(std::back_inserter(patch), std::back_inserter(unfilled));
  PMP::Hole_filling::Default_visitor visitor;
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
                                              true, n > kMaxCubicHoleEdges, Kernel());
  }
  if (unfilled.empty() && static_cast<int>(patch.size()) == n - 2) {
    std::vector<Tri> tris;
    tris.reserve(patch.size());
    bool runsFirst = false;
    for (const Triple& p : patch) {
      tris.push_back({p.first, p.second, p.third});
      for (int k = 0; k < 3; ++k) runsFirst = runsFirst || (tris.back()[k] == 0 && tris.back()[(k + 1) % 3] == 1);
    }
    if (!runsFirst)
      for (Tri& t : tris) std::swap(t[1], t[2]);
    return tris;
  }
  if (n <= kMaxCubicHoleEdges || depth >= kMaxSplitDepth) return {};

  // Chords (a, b), a < b, between parts of at least a quarter of the points
  // each, that the mesh does not have already; the shortest few are tried.
  const int least = std::max(3, n / 4);
  std::vector<std::pair<double, std::pair<int, int>>> chords;
  for (int a = 0; a < n; ++a)
    for (int b = a + least - 1; b < n && n - (b - a) + 1 >= least; ++b)
      if (!std::binary_search(existing.begin(), existing.end(), std::make_pair(a, b)))
        chords.push_back({CGAL::squared_distance(polyline[a], polyline[b]), {a, b}});
  const std::size_t tries = std::min<std::size_t>(kSplitChordsTried, chords.size());
  std::partial_sort(chords.begin(), chords.begin() + static_cast<std::ptrdiff_t>(tries), chords.end());
  for (std::size_t c = 0; c < tries; ++c) {
    const auto [a, b] = chords[c].second;
    // Part one runs a .. b, part two b .. n - 1, 0 .. a; each closed by the
    // chord, so each starts with an edge of this polyline in its order.
    std::vector<int> parts[2];
    for (int i = a; i <= b; ++i) parts[0].push_back(i);
    for (int i = b; i != a; i = (i + 1) % n) parts[1].push_back(i);
    parts[1].push_back(a);
    std::vector<Tri> joined;
    bool filled = true;
    for (const std::vector<int>& part : parts) {
      std::vector<int> localOf(static_cast<std::size_t>(n), -1);
      std::vector<Point> points;
      for (std::size_t k = 0; k < part.size(); ++k) {
        localOf[part[k]] = static_cast<int>(k);
        points.push_back(polyline[part[k]]);
      }
      std::vector<std::pair<int, int>> inside;
      for (const auto& e : existing)
        if (localOf[e.first] >= 0 && localOf[e.second] >= 0)
          inside.push_back(std::minmax(localOf[e.first], localOf[e.second]));
      const std::vector<Tri> half = PolylinePatch(points, inside, depth + 1);
      if (half.empty()) {
        filled = false;
        break;
      }
      for (const Tri& t : half) joined.push_back({part[t[0]], part[t[1]], part[t[2]]});
    }
    if (filled) return joined;
  }
  return {};
}

// The triangles of one polygon, oriented as the surrounding triangles
// expect; empty when there is none without a degenerate triangle or an edge
// the mesh already has. CGAL's hole triangulation over the polygon's points
// (PolylinePatch), told which of their pairs the mesh joins already, as its
// mesh form of the hole filling tells it (its point-list form cannot be told).
std::vector<Tri> TriangulatePolygon(const Soup& soup, const HolePolygon& polygon,
                                    const std::unordered_map<int, std::vector<int>>& linked) {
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

  std::vector<Tri> patch = PolylinePatch(polyline, existing, 0);
  if (static_cast<int>(patch.size()) != n - 2) return {};
  // The rim edge corners[0] -> corners[1] is the mesh edge the other way;
  // the patch runs it this way.
  for (Tri& t : patch) {
    t = {corners[t[0]], corners[t[1]], corners[t[2]]};
    if (IsDegenerate(soup.points, t)) return {};
  }
  return patch;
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

// Each polygon's triangles (TriangulatePolygon), in polygon order. The
// polygons are independent and a large one costs a tenth of a second or more
// in CGAL's search, so they share the hardware threads.
std::vector<std::vector<Tri>> TriangulatePolygons(const Soup& soup, const std::vector<HolePolygon>& polygons,
                                                  const std::unordered_map<int, std::vector<int>>& linked) {
  std::vector<std::vector<Tri>> patches(polygons.size());
  std::vector<std::exception_ptr> failures(polygons.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < polygons.size(); i = next++) {
      try {
        patches[i] = TriangulatePolygon(soup, polygons[i], linked);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  const std::size_t threads = std::min<std::size_t>(polygons.size(), std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> workers;
  for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  return patches;
}

}  // namespace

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
    const std::vector<std::vector<Tri>> patches = TriangulatePolygons(soup, polygons, linked);
    std::vector<std::size_t> patchStart;
    for (const std::vector<Tri>& patch : patches) {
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
