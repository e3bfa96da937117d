/*
 * Cuts crown regions out of a jaw mesh along closed lines of points and closes the holes they
 * leave in the gingiva. DividedTwoParts snaps each line to a closed path of mesh edges,
 * DividedTeethAndGingiva then floods from each seed up to that path and labels the cells, and both
 * FillAdjacencyHole and SmoothTeehtBoundary build their meshes from those labels, so the calls go
 * in that order. Label 0 is gingiva and line i has label i + 1. Paths, regions and patches hold
 * jaw point or cell numbers, so they are valid for one mesh only; an optional run cache keeps them
 * between runs.
 */
#include "korvel/CSegmentArchPolyData.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <queue>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <vtkCellArray.h>
#include <vtkCellLocator.h>
#include <vtkGenericCell.h>
#include <vtkIdList.h>
#include <vtkIdTypeArray.h>
#include <vtkPoints.h>
#include <vtkPolyLine.h>

#include "korvel/CCommonMethod.h"
#include "korvel/CGALFillHole.h"
#include "korvel/CMeshGraph.h"

namespace {

// The ends are ordered so that both directions of an edge give one key: (7, 3) and (3, 7) both put
// 3 in the high 32 bits and 7 in the low. Ids must not be negative, or the sign would spread over
// the high half.
long long EdgeKey(int a, int b) { return (static_cast<long long>(std::min(a, b)) << 32) | std::max(a, b); }

// Shortest edge path from a to b, searched only within a box round both ends.
std::vector<int> ShortestPath(const CMeshGraph& g, int a, int b, double margin) {
  // Without this the search would stop at once with no predecessor recorded, which reads as no
  // path.
  if (a == b) return {a};
  // The margin leaves room for a path that bends away from the straight line between the ends.
  // When the mesh joins them only by a longer way outside the box, the result is empty.
  Eigen::Vector3d lo = g.Point(a).cwiseMin(g.Point(b)) - Eigen::Vector3d::Constant(margin);
  Eigen::Vector3d hi = g.Point(a).cwiseMax(g.Point(b)) + Eigen::Vector3d::Constant(margin);
  std::unordered_map<int, double> distance;
  std::unordered_map<int, int> previous;
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  distance[a] = 0;
  queue.push({0, a});
  while (!queue.empty()) {
    const auto [d, v] = queue.top();
    queue.pop();
    // The distance of b is final only when b is taken off the queue, not when it is first reached.
    if (v == b) break;
    // The queue cannot lower an entry, so a better distance is pushed as a second one. A point
    // pushed at 5 and again at 3 is expanded at 3, and its entry of 5 is dropped here.
    if (d > distance[v]) continue;
    for (const int* j = g.NeighbourBegin(v); j != g.NeighbourEnd(v); ++j) {
      const Eigen::Vector3d& p = g.Point(*j);
      if ((p.array() < lo.array()).any() || (p.array() > hi.array()).any()) continue;
      const double dw = d + (p - g.Point(v)).norm();
      const auto it = distance.find(*j);
      if (it != distance.end() && it->second <= dw) continue;
      distance[*j] = dw;
      previous[*j] = v;
      queue.push({dw, *j});
    }
  }
  if (!previous.count(b)) return {};
  std::vector<int> path{b};
  // The walk back ends at a, which never gets a predecessor because no path improves on its
  // distance of 0.
  for (int v = b; v != a;) path.push_back(v = previous[v]);
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

CSegmentArchPolyData::CSegmentArchPolyData() = default;
CSegmentArchPolyData::~CSegmentArchPolyData() = default;

// Graph and locator belong to the old mesh and are dropped, so the later steps return false until
// DividedTwoParts has built new ones.
void CSegmentArchPolyData::SetInputData(vtkSmartPointer<vtkPolyData> jaw) {
  m_jaw = jaw;
  m_graph.reset();
  m_locator = nullptr;
}

// A hit needs the same index, seed and points, compared exactly, so a line moved by any amount is
// worked out again. The pointer leads into the cache itself, which lets DividedTeethAndGingiva
// store its region in the entry. The jaw is not compared here; DividedTwoParts does that.
CSegmentArchPolyData::RunCache::Entry* CSegmentArchPolyData::Cached(int index, const Line& line) const {
  if (!m_cache) return nullptr;
  const auto found = m_cache->lines.find(index);
  if (found == m_cache->lines.end()) return nullptr;
  RunCache::Entry& entry = found->second;
  if (entry.points.size() != line.points.size() || !(entry.seed == line.seed)) return nullptr;
  for (std::size_t k = 0; k < line.points.size(); ++k)
    if (!(entry.points[k] == line.points[k])) return nullptr;
  return &entry;
}

// A line given again under the same index replaces the old one but keeps its id. Clearing the path
// makes the region growing refuse the line until DividedTwoParts has snapped the new points.
void CSegmentArchPolyData::AddCuttingLine(int i, const std::vector<CVector3d>& line, const CVector3d& seed) {
  Line& l = m_lines[i];
  l.points = line;
  l.seed = seed;
  l.path.clear();
}

// An index without a line gets an entry with no points, and DividedTwoParts then returns false
// because that entry has no path.
void CSegmentArchPolyData::SetToothId(int i, int id) { m_lines[i].id = id; }

// With an empty record path WriteDebugData writes nothing.
void CSegmentArchPolyData::SetWorkPath(const std::string& work, const std::string& record) {
  m_workPath = work;
  m_recordPath = record;
}

// False means that at least one line has no path, or that there was nothing to work on. The other
// lines still get their paths, and DividedTeethAndGingiva lists those without one as runaway.
bool CSegmentArchPolyData::DividedTwoParts() {
  m_errorTeeth.clear();
  m_errorKind = 0;
  if (!m_jaw || m_jaw->GetNumberOfCells() == 0 || m_lines.empty()) return false;
  // Cached numbers refer to one mesh in one state, so another jaw, or the same one with a newer
  // modification time, empties the whole cache.
  if (m_cache && (m_cache->jaw != m_jaw || m_cache->time != m_jaw->GetMTime() || !m_cache->graph)) {
    *m_cache = RunCache();
    m_cache->jaw = m_jaw;
    m_cache->time = m_jaw->GetMTime();
  }
  if (!m_graph && m_cache && m_cache->graph) m_graph = m_cache->graph, m_locator = m_cache->locator;
  if (!m_graph) {
    // The locator is built on the same mesh as the graph because the cell numbers it finds are
    // used directly as graph cell numbers.
    m_graph = std::make_shared<CMeshGraph>(m_jaw);
    m_locator = vtkSmartPointer<vtkCellLocator>::New();
    m_locator->SetDataSet(m_jaw);
    m_locator->BuildLocator();
    if (m_cache) m_cache->graph = m_graph, m_cache->locator = m_locator;
  }
  const CMeshGraph& g = *m_graph;
  vtkCellLocator* locator = m_locator;
  auto cell = vtkSmartPointer<vtkGenericCell>::New();
  // Takes the closest triangle and then its corner nearest to p, which need not be the nearest
  // point of the whole mesh. When no usable triangle is found the graph's own point search
  // decides.
  auto nearest = [&](const CVector3d& p) {
    double closest[3], d2 = 0;
    vtkIdType c = -1;
    int sub = 0;
    locator->FindClosestPoint(const_cast<double*>(p.Data()), closest, cell, c, sub, d2);
    if (c < 0 || c >= g.CellCount() || g.Cell(static_cast<int>(c))[0] < 0) return g.NearestPoint(p.AsEigen());
    const Eigen::Vector3i& t = g.Cell(static_cast<int>(c));
    int best = t[0];
    for (int k = 1; k < 3; ++k)
      if ((g.Point(t[k]) - p.AsEigen()).squaredNorm() < (g.Point(best) - p.AsEigen()).squaredNorm()) best = t[k];
    return best;
  };
  // The closed edge path through a line's points; empty when it has none.
  auto snap = [&](const Line& line) {
    std::vector<int> stops, path;
    for (const CVector3d& p : line.points) {
      const int v = nearest(p);
      // Neighbouring line points often snap to one mesh point. Snapped points 5, 5, 8, 9, 5 become
      // 5, 8, 9: the repeat is dropped here, and the last 5 below, since the path closes on
      // itself.
      if (stops.empty() || stops.back() != v) stops.push_back(v);
    }
    while (stops.size() > 1 && stops.front() == stops.back()) stops.pop_back();
    // Fewer than three distinct stops enclose no area.
    if (stops.size() < 3) return path;
    for (std::size_t k = 0; k < stops.size(); ++k) {
      const int a = stops[k], b = stops[(k + 1) % stops.size()];
      const double gap = (g.Point(a) - g.Point(b)).norm();
      // The margin is at least 2 and otherwise twice the gap: stops 0.5 apart search with 2, stops
      // 3 apart with 6.
      std::vector<int> piece = ShortestPath(g, a, b, std::max(2.0, 2 * gap));
      // One missing piece voids the whole line, because the region growing would leak through the
      // gap.
      if (piece.empty()) return std::vector<int>();
      // Each piece leaves out its last point, which the next piece starts with. The finished path
      // therefore does not repeat its first point, and its users close it with a modulo.
      path.insert(path.end(), piece.begin(), piece.end() - 1);
    }
    return path;
  };
  bool ok = true;
  for (auto& [index, line] : m_lines) {
    if (const RunCache::Entry* entry = Cached(index, line)) {
      line.path = entry->path;
    } else {
      line.path = snap(line);
      if (m_cache) {
        // The whole entry is replaced, so a region grown for the old line cannot be taken for the
        // new one. An empty path is stored as well, which saves searching for it again.
        RunCache::Entry& fresh = m_cache->lines[index] = RunCache::Entry();
        fresh.points = line.points, fresh.seed = line.seed, fresh.path = line.path;
      }
    }
    if (line.path.empty()) ok = false;
  }
  return ok;
}

// Returns true only when no tooth is in error. After overlaps or runaways the labels are still
// filled in from the regions that did grow; a runaway line claims no cells.
bool CSegmentArchPolyData::DividedTeethAndGingiva() {
  if (!m_graph) return false;
  const CMeshGraph& g = *m_graph;
  const int cells = g.CellCount();
  m_labels.assign(static_cast<std::size_t>(cells), 0);
  // Counts the regions that hold each cell; above 1 the cell is contested.
  std::vector<int> claims(static_cast<std::size_t>(cells), 0);
  std::vector<std::vector<int>> regions;
  std::vector<int> indices;
  std::set<int> overlap, runaway;
  auto generic = vtkSmartPointer<vtkGenericCell>::New();
  // The cells reached from the seed's cell without crossing the line's path;
  // false for no path, no seed cell, or a region past a quarter of the jaw.
  auto grow = [&](const Line& line, std::vector<int>& region) {
    region.clear();
    if (line.path.size() < 3) return false;
    // Walls are keyed without direction because the cell inside and the cell outside see a shared
    // edge in opposite directions.
    std::unordered_set<long long> walls;
    for (std::size_t k = 0; k < line.path.size(); ++k)
      walls.insert(EdgeKey(line.path[k], line.path[(k + 1) % line.path.size()]));
    double closest[3], d2 = 0;
    vtkIdType start = -1;
    int sub = 0;
    m_locator->FindClosestPoint(const_cast<double*>(line.seed.Data()), closest, generic, start, sub, d2);
    if (start < 0 || start >= cells || g.Cell(static_cast<int>(start))[0] < 0) return false;
    std::vector<char> seen(static_cast<std::size_t>(cells), 0);
    std::vector<int> stack{static_cast<int>(start)};
    seen[start] = 1;
    // For 100,000 cells the limit is 25,000: the loop stops once the region holds 25,001, and the
    // size test after it turns that into a runaway without flooding the rest of the jaw.
    const std::size_t limit = static_cast<std::size_t>(cells) / 4;
    while (!stack.empty() && region.size() <= limit) {
      const int c = stack.back();
      stack.pop_back();
      region.push_back(c);
      const Eigen::Vector3i& t = g.Cell(c);
      for (int k = 0; k < 3; ++k) {
        const int other = g.CellNeighbours(c)[k];
        // Neighbour k lies across the edge from corner k to corner k + 1, so the wall test must
        // use the same k. A negative neighbour means that the edge is open.
        if (other < 0 || seen[other] || walls.count(EdgeKey(t[k], t[(k + 1) % 3]))) continue;
        // Marked when pushed, not when taken off, so that no cell enters the region twice. A
        // repeat would raise its claims and look like an overlap with another crown.
        seen[other] = 1;
        stack.push_back(other);
      }
    }
    if (region.empty() || region.size() > limit) {
      region.clear();
      return false;
    }
    return true;
  };
  for (auto& [index, line] : m_lines) {
    indices.push_back(index);
    // A runaway line keeps an empty region, so that regions and indices stay in step.
    regions.emplace_back();
    std::vector<int>& region = regions.back();
    RunCache::Entry* entry = Cached(index, line);
    bool grown = false;
    if (entry && entry->grown) {
      region = entry->region;
      grown = !entry->runaway;
    } else {
      grown = grow(line, region);
      // A failure is stored too, so an unchanged line that ran away is not flooded again.
      if (entry) entry->grown = true, entry->runaway = !grown, entry->region = region;
    }
    if (!grown) {
      runaway.insert(index);
      continue;
    }
    for (int c : region) ++claims[c];
  }
  // Neighbouring lines snapped to the mesh may cross a little where crowns
  // touch; such a sliver goes to the nearer seed. Two crowns sharing more
  // than a tenth of the smaller one claim the same tooth.
  std::vector<double> nearest(static_cast<std::size_t>(cells), std::numeric_limits<double>::max());
  for (std::size_t r = 0; r < regions.size(); ++r) {
    std::size_t shared = 0;
    const CVector3d& seed = m_lines[indices[r]].seed;
    for (int c : regions[r]) {
      if (claims[c] > 1) ++shared;
      const Eigen::Vector3i& t = g.Cell(c);
      const Eigen::Vector3d centre = (g.Point(t[0]) + g.Point(t[1]) + g.Point(t[2])) / 3;
      const double d = (centre - seed.AsEigen()).squaredNorm();
      // The distance runs from the cell's centroid to the seed. The test is strict, so a tie stays
      // with the region handled first.
      if (d < nearest[c]) nearest[c] = d, m_labels[c] = indices[r] + 1;
    }
    // Regions without contested cells skip the pairwise search below, which is slow.
    if (shared == 0) continue;
    // The smallest region it shares cells with.
    std::size_t smallest = regions[r].size();
    // The search starts from this region's own size, so the smaller of the two counts whichever
    // side is looked at.
    for (std::size_t q = 0; q < regions.size(); ++q) {
      if (q == r || regions[q].empty()) continue;
      // Testing the claims first avoids a linear search through the other region for uncontested
      // cells, and one common cell is enough to count the pair.
      for (int c : regions[q])
        if (claims[c] > 1 && std::find(regions[r].begin(), regions[r].end(), c) != regions[r].end()) {
          smallest = std::min(smallest, regions[q].size());
          break;
        }
    }
    // With 250 cells in the smaller region, 26 shared cells give 260 and count as an overlap,
    // while 25 give 250 and pass. The shared cells are totalled over all neighbours of this
    // region.
    if (shared * 10 > smallest) overlap.insert(indices[r]);
  }
  m_errorTeeth.clear();
  if (!overlap.empty()) {
    m_errorKind = kOverlap;
    m_errorTeeth.assign(overlap.begin(), overlap.end());
  } else if (!runaway.empty()) {
    m_errorKind = kRunaway;
    m_errorTeeth.assign(runaway.begin(), runaway.end());
  }
  for (int t : overlap) runaway.erase(t);
  // Both kinds: the teeth of the second are listed too, under the first kind.
  m_errorTeeth.insert(m_errorTeeth.end(), runaway.begin(), runaway.end());
  // With runaways alone the insert above lists them a second time; sorting brings the repeats
  // together for unique to remove.
  std::sort(m_errorTeeth.begin(), m_errorTeeth.end());
  m_errorTeeth.erase(std::unique(m_errorTeeth.begin(), m_errorTeeth.end()), m_errorTeeth.end());
  return m_errorTeeth.empty();
}

// Builds a mesh of the cells with the given label, looking only at those in within when it is
// given, and reading labels in place of m_labels when that is given. pointIds receives the new
// number of each jaw point, or -1 for a point not used.
vtkSmartPointer<vtkPolyData> CSegmentArchPolyData::Extract(int label, std::vector<vtkIdType>* pointIds,
                                                           const std::vector<int>* within,
                                                           const std::vector<int>* labels) const {
  const CMeshGraph& g = *m_graph;
  const std::vector<int>& of = labels ? *labels : m_labels;
  // Two passes, the numbering first: the gingiva is most of the jaw, and
  // arrays filled in place save growing them cell by cell.
  std::vector<vtkIdType> map(static_cast<std::size_t>(g.PointCount()), -1);
  std::vector<int> taken, jawPoint;  // the cells taken; each new point's jaw point
  const int count = within ? static_cast<int>(within->size()) : g.CellCount();
  for (int i = 0; i < count; ++i) {
    const int c = within ? (*within)[static_cast<std::size_t>(i)] : i;
    if (of[static_cast<std::size_t>(c)] != label || g.Cell(c)[0] < 0) continue;
    taken.push_back(c);
    for (int k = 0; k < 3; ++k) {
      vtkIdType& id = map[static_cast<std::size_t>(g.Cell(c)[k])];
      // Points are numbered by first use: cells (9, 4, 7) and (4, 9, 2) number 9, 4, 7, 2 as 0, 1,
      // 2, 3.
      if (id < 0) {
        id = static_cast<vtkIdType>(jawPoint.size());
        jawPoint.push_back(g.Cell(c)[k]);
      }
    }
  }
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetNumberOfPoints(static_cast<vtkIdType>(jawPoint.size()));
  for (std::size_t p = 0; p < jawPoint.size(); ++p)
    points->SetPoint(static_cast<vtkIdType>(p), g.Point(jawPoint[p]).data());
  auto offsets = vtkSmartPointer<vtkIdTypeArray>::New();
  auto connectivity = vtkSmartPointer<vtkIdTypeArray>::New();
  // The offsets need one more value than there are cells, to mark the end of the last: two
  // triangles give 0, 3, 6.
  offsets->SetNumberOfValues(static_cast<vtkIdType>(taken.size()) + 1);
  connectivity->SetNumberOfValues(3 * static_cast<vtkIdType>(taken.size()));
  vtkIdType* offset = offsets->GetPointer(0);
  vtkIdType* ids = connectivity->GetPointer(0);
  for (std::size_t i = 0; i < taken.size(); ++i) {
    offset[i] = 3 * static_cast<vtkIdType>(i);
    for (int k = 0; k < 3; ++k)
      ids[3 * i + static_cast<std::size_t>(k)] = map[static_cast<std::size_t>(g.Cell(taken[i])[k])];
  }
  offset[taken.size()] = 3 * static_cast<vtkIdType>(taken.size());
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  polys->SetData(offsets, connectivity);
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->SetPoints(points);
  out->SetPolys(polys);
  if (pointIds) pointIds->swap(map);
  return out;
}

// rimCells[i] is the gingiva cell on the rim edge that starts at rim[i]. The hole is closed in a
// small copy of its surroundings, and only what the filling added goes into the patch. A patch
// corner below the jaw's point count is a jaw point; a higher one counts on into patch.points. The
// gingiva mesh itself is not touched here.
bool CSegmentArchPolyData::FillHole(const std::vector<int>& rim, const std::vector<int>& rimCells,
                                    const std::vector<int>& hole, int which, RunCache::Patch& patch) const {
  const CMeshGraph& g = *m_graph;
  // The cells a few edges round the rim but the hole's own: the fairing
  // reaches two rings beyond it, so a small mesh closes the hole as the
  // whole would. Another hole's crown cells stay in it: where two holes
  // touch at a point the gingiva is a strip one cell wide, and without them
  // the patch could not see the gingiva's edges there and might lay its own
  // on them.
  constexpr int kDepth = 8;
  std::vector<int> cells, front;
  std::unordered_set<int> taken;
  for (int c : rimCells)
    if (taken.insert(c).second) front.push_back(c);
  // Depth 0 adds the rim cells themselves, so up to eight rings follow them.
  for (int depth = 0; depth <= kDepth && !front.empty(); ++depth) {
    cells.insert(cells.end(), front.begin(), front.end());
    std::vector<int> next;
    for (int c : front)
      for (int k = 0; k < 3; ++k) {
        const int other = g.CellNeighbours(c)[k];
        if (other >= 0 && hole[static_cast<std::size_t>(other)] != which && taken.insert(other).second)
          next.push_back(other);
      }
    front.swap(next);
  }
  // A point where the hole touches itself has two fans of cells that meet
  // only there; each fan gets its own copy, so the small mesh is a manifold.
  const std::unordered_set<int> inPatch(cells.begin(), cells.end());
  auto key = [](int c, int v) { return (static_cast<long long>(c) << 32) | static_cast<unsigned>(v); };
  std::unordered_map<long long, int> fanRoot;
  // Collects the patch cells round v that can be reached from c across edges containing v, and
  // names the fan by its smallest cell. Fans {12, 40, 31} and {58, 60} give 12 and 58, so v gets
  // two local points, whichever cell asks.
  auto fanOf = [&](int c, int v) {
    const auto found = fanRoot.find(key(c, v));
    if (found != fanRoot.end()) return found->second;
    std::vector<int> fan{c};
    for (std::size_t i = 0; i < fan.size(); ++i) {
      const Eigen::Vector3i& t = g.Cell(fan[i]);
      for (int k = 0; k < 3; ++k) {
        const int other = g.CellNeighbours(fan[i])[k];
        if ((t[k] == v || t[(k + 1) % 3] == v) && other >= 0 && inPatch.count(other) &&
            std::find(fan.begin(), fan.end(), other) == fan.end())
          fan.push_back(other);
      }
    }
    const int root = *std::min_element(fan.begin(), fan.end());
    for (int f : fan) fanRoot[key(f, v)] = root;
    return root;
  };
  std::unordered_map<long long, vtkIdType> local;
  std::vector<int> jawId;
  auto points = vtkSmartPointer<vtkPoints>::New();
  // Doubles keep the graph's coordinates in full, where vtkPoints would hold floats by default.
  points->SetDataTypeToDouble();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  auto id = [&](int v, int c) {
    const long long k = key(fanOf(c, v), v);
    auto it = local.find(k);
    if (it != local.end()) return it->second;
    // jawId grows together with points, so it leads from a local number back to the jaw point.
    // Copies of one point lead to the same jaw point.
    jawId.push_back(v);
    return local[k] = points->InsertNextPoint(g.Point(v).data());
  };
  for (int c : cells) {
    const vtkIdType tri[3] = {id(g.Cell(c)[0], c), id(g.Cell(c)[1], c), id(g.Cell(c)[2], c)};
    polys->InsertNextCell(3, tri);
  }
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  auto ring = vtkSmartPointer<vtkIdList>::New();
  // The rim cell picks the copy of the point, so a rim that passes a point twice uses each fan's
  // own copy.
  for (std::size_t i = 0; i < rim.size(); ++i) ring->InsertNextId(id(rim[i], rimCells[i]));
  // Points and cells from these counts on are taken as the patch.
  const vtkIdType oldPoints = points->GetNumberOfPoints(), oldCells = polys->GetNumberOfCells();
  if (!CGALFillHole::FillHoles_Fair("", mesh, ring, nullptr)) return false;
  patch = RunCache::Patch();
  for (vtkIdType p = oldPoints; p < mesh->GetNumberOfPoints(); ++p) {
    double x[3];
    mesh->GetPoint(p, x);
    patch.points.emplace_back(x[0], x[1], x[2]);
  }
  const int jawPoints = g.PointCount();
  for (vtkIdType c = oldCells; c < mesh->GetNumberOfCells(); ++c) {
    vtkIdType n = 0;
    const vtkIdType* pts = nullptr;
    mesh->GetCellPoints(c, n, pts);
    if (n != 3) return false;
    Eigen::Vector3i t;
    // With 1000 jaw points and 200 old local points, local 203 becomes 1003, while local 57
    // becomes jawId[57].
    for (int k = 0; k < 3; ++k)
      t[k] = pts[k] < oldPoints ? jawId[static_cast<std::size_t>(pts[k])]
                                : jawPoints + static_cast<int>(pts[k] - oldPoints);
    patch.triangles.push_back(t);
  }
  return true;
}

// Tells whether gingiva cells a and b are joined round v by label 0 cells that share edges
// containing v. The fan serves as its own queue, so it is read by index: it grows during the loop,
// which would invalidate iterators.
bool CSegmentArchPolyData::SameFan(int a, int b, int v, const std::vector<int>& labels) const {
  const CMeshGraph& g = *m_graph;
  std::vector<int> fan{a};
  for (std::size_t i = 0; i < fan.size(); ++i) {
    if (fan[i] == b) return true;
    const Eigen::Vector3i& t = g.Cell(fan[i]);
    for (int k = 0; k < 3; ++k) {
      const int other = g.CellNeighbours(fan[i])[k];
      if ((t[k] == v || t[(k + 1) % 3] == v) && other >= 0 && labels[static_cast<std::size_t>(other)] == 0 &&
          std::find(fan.begin(), fan.end(), other) == fan.end())
        fan.push_back(other);
    }
  }
  return false;
}

// Builds m_gingiva, then finds the holes, walks their rims and appends a patch to each. When it
// returns false for an open hole, m_gingiva still holds the patches that succeeded.
bool CSegmentArchPolyData::FillAdjacencyHole() {
  if (!m_graph || m_labels.empty()) return false;
  const CMeshGraph& g = *m_graph;
  // Crowns in tight contact share a border, and one hole round a row of
  // them has a rim of thousands of points, which the hole filling cannot
  // close in any time. The gingiva takes the cells round such a border from
  // both crowns (which keep them too): each crown's hole is its own, and
  // the holes share no point, so that no two patches lay the same edge.
  std::vector<int> crownAt(static_cast<std::size_t>(g.PointCount()), 0);  // -1 where two crowns meet
  for (int c = 0; c < g.CellCount(); ++c) {
    const int label = m_labels[static_cast<std::size_t>(c)];
    if (label == 0 || g.Cell(c)[0] < 0) continue;
    for (int k = 0; k < 3; ++k) {
      int& at = crownAt[static_cast<std::size_t>(g.Cell(c)[k])];
      // A point met by cells labelled 3, 3, 5 goes 3, 3, -1, and stays at -1 whatever follows.
      at = at == 0 || at == label ? label : -1;
    }
  }
  // The widening is done on a copy because SmoothTeehtBoundary extracts the crowns from m_labels,
  // which must keep these cells.
  std::vector<int> labels(m_labels);
  for (int c = 0; c < g.CellCount(); ++c)
    for (int k = 0; k < 3 && g.Cell(c)[0] >= 0; ++k)
      if (crownAt[static_cast<std::size_t>(g.Cell(c)[k])] < 0) labels[static_cast<std::size_t>(c)] = 0;
  std::vector<vtkIdType> pointIds;
  m_gingiva = Extract(0, &pointIds, nullptr, &labels);
  if (m_gingiva->GetNumberOfCells() == 0) return false;
  // The holes: the crown cells joined across their edges, each numbered; -1
  // for the gingiva.
  std::vector<int> hole(static_cast<std::size_t>(g.CellCount()), -1);
  int holes = 0;
  // Parts of one crown that share no edge count as separate holes, each with its own number.
  for (int c = 0; c < g.CellCount(); ++c) {
    if (labels[static_cast<std::size_t>(c)] == 0 || hole[static_cast<std::size_t>(c)] >= 0) continue;
    std::vector<int> stack{c};
    hole[static_cast<std::size_t>(c)] = holes;
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      for (int k = 0; k < 3; ++k) {
        const int other = g.CellNeighbours(at)[k];
        // It is enough to test for a label other than 0: where two crowns shared an edge, the
        // cells on both sides were set to 0 above, so a hole cannot run from one crown into
        // another.
        if (other < 0 || labels[static_cast<std::size_t>(other)] == 0 || hole[static_cast<std::size_t>(other)] >= 0)
          continue;
        hole[static_cast<std::size_t>(other)] = holes;
        stack.push_back(other);
      }
    }
    ++holes;
  }
  // Their rims: chains of gingiva edges that face a crown's cell, walked in
  // the gingiva's own direction. The scan's open border faces no cell.
  struct Step {
    int to, cell, hole;
  };
  std::unordered_map<int, std::vector<Step>> next;  // point -> the rim edges from it
  for (int c = 0; c < g.CellCount(); ++c) {
    if (labels[static_cast<std::size_t>(c)] != 0 || g.Cell(c)[0] < 0) continue;
    for (int k = 0; k < 3; ++k) {
      const int other = g.CellNeighbours(c)[k];
      if (other >= 0 && labels[static_cast<std::size_t>(other)] != 0)
        next[g.Cell(c)[k]].push_back({g.Cell(c)[(k + 1) % 3], c, hole[static_cast<std::size_t>(other)]});
    }
  }
  std::vector<std::vector<int>> rims, rimCells;
  std::vector<int> rimHole;
  std::set<int> open;  // holes left open
  // The keys are copied first because the walk's lookups may insert into the map. Sorting them
  // gives the same starting points on each run, which matters because a cached patch is found by
  // its exact rim sequence.
  std::vector<int> starts;
  for (const auto& entry : next) starts.push_back(entry.first);
  std::sort(starts.begin(), starts.end());
  for (int start : starts) {
    // Each step uses up its edge, so the walks end, and a point shared by several rims is started
    // from again until no edge is left.
    while (!next[start].empty()) {
      std::vector<int> rim{start}, cells;
      int at = start, of = next[start].back().hole;
      bool closed = false;
      while (!next[at].empty()) {
        // Where two holes touch at a point, stay on the hole the walk is
        // round: each hole gets a patch of its own, and the strip of gingiva
        // between them stays a manifold. Where a hole touches itself, go on
        // along the fan of gingiva cells the walk came in by.
        std::vector<Step>& outs = next[at];
        std::size_t pick = outs.size();
        // The first edge along the same hole is taken provisionally, and one in the fan of the
        // last cell replaces it. On the first step there is no last cell, so the provisional
        // choice stands.
        for (std::size_t o = 0; o < outs.size(); ++o)
          if (outs[o].hole == of &&
              (pick == outs.size() || (!cells.empty() && SameFan(cells.back(), outs[o].cell, at, labels))))
            pick = o;
        if (pick == outs.size()) break;
        const Step step = outs[pick];
        outs.erase(outs.begin() + static_cast<std::ptrdiff_t>(pick));
        // The cell is stored with the edge that leaves the current point, so a closed walk has as
        // many cells as rim points, as FillHole expects.
        cells.push_back(step.cell);
        if (step.to == start) {
          closed = true;
          break;
        }
        rim.push_back(step.to);
        at = step.to;
      }
      // A hole that touches itself at a point is one walk, through that
      // point twice from different fans.
      if (closed && rim.size() >= 3) rims.push_back(rim), rimCells.push_back(cells), rimHole.push_back(of);
    }
  }
  // Collects the patches used in this run. They replace the cached ones at the end, so that
  // patches for rims that are gone do not pile up.
  std::map<std::vector<int>, RunCache::Patch> filled;
  vtkPoints* points = m_gingiva->GetPoints();
  vtkCellArray* polys = m_gingiva->GetPolys();
  for (std::size_t r = 0; r < rims.size(); ++r) {
    const std::vector<int>& rim = rims[r];
    RunCache::Patch patch;
    bool ok = false;
    if (m_cache && m_cache->holes.count(rim)) {
      patch = m_cache->holes[rim];
      ok = true;
    } else {
      ok = FillHole(rim, rimCells[r], hole, rimHole[r], patch);
    }
    if (!ok) {
      open.insert(rimHole[r]);
      continue;
    }
    filled[rim] = patch;
    // Patch points are appended from here on: with 1000 jaw points and first at 700, corner 1003
    // becomes 703, while corner 57 becomes pointIds[57].
    const vtkIdType first = points->GetNumberOfPoints();
    for (const Eigen::Vector3d& p : patch.points) points->InsertNextPoint(p.data());
    for (const Eigen::Vector3i& t : patch.triangles) {
      vtkIdType tri[3];
      for (int k = 0; k < 3; ++k)
        tri[k] = t[k] < g.PointCount() ? pointIds[static_cast<std::size_t>(t[k])] : first + (t[k] - g.PointCount());
      polys->InsertNextCell(3, tri);
    }
  }
  if (m_cache) m_cache->holes.swap(filled);
  // Inserting points and cells does not update VTK's modification times, so users of the mesh must
  // be told of the change.
  points->Modified();
  polys->Modified();
  m_gingiva->Modified();
  if (open.empty()) return true;
  // The crowns round each open hole are named, so the gum is not taken for closed.
  std::set<int> teeth;
  for (int c = 0; c < g.CellCount(); ++c)
    if (open.count(hole[static_cast<std::size_t>(c)]) && m_labels[static_cast<std::size_t>(c)] > 0)
      teeth.insert(m_labels[static_cast<std::size_t>(c)] - 1);
  // This replaces any teeth and kind that DividedTeethAndGingiva had listed.
  m_errorTeeth.assign(teeth.begin(), teeth.end());
  m_errorKind = kOpenHole;
  return false;
}

void CSegmentArchPolyData::WriteDebugData() const {
  if (!m_debugOutput || m_recordPath.empty() || !m_graph) return;
  // With an error code a directory that cannot be made ends the debug output quietly, where the
  // other overload would throw.
  std::error_code ec;
  const std::filesystem::path record = std::filesystem::u8path(m_recordPath);
  std::filesystem::create_directories(record, ec);
  if (ec) return;
  for (const auto& [index, line] : m_lines) {
    auto points = vtkSmartPointer<vtkPoints>::New();
    for (int v : line.path) points->InsertNextPoint(m_graph->Point(v).data());
    CCommonMethod::WritePointsInToAscFile(points,
                                          (record / ("SegmentPath" + std::to_string(index) + ".asc")).u8string());
  }
}

// No point is moved: each line gets its crown mesh and that crown's longest closed border, both on
// the jaw's own points. They are stored in the order of m_lines, which GetToothCrown and
// GetCuttingLine count on.
bool CSegmentArchPolyData::SmoothTeehtBoundary() {
  if (!m_graph || m_labels.empty()) return false;
  WriteDebugData();
  const CMeshGraph& g = *m_graph;
  m_crowns.clear();
  m_borders.clear();
  // Each crown's cells in ascending order, from one pass over the jaw.
  std::map<int, std::vector<int>> cellsOf;
  // A line without cells gets a list as well, and so an empty crown in its place.
  for (const auto& entry : m_lines) cellsOf[entry.first + 1];
  for (int c = 0; c < g.CellCount(); ++c) {
    const auto found = cellsOf.find(m_labels[static_cast<std::size_t>(c)]);
    if (found != cellsOf.end()) found->second.push_back(c);
  }
  for (const auto& [index, line] : m_lines) {
    const int label = index + 1;
    const std::vector<int>& crownCells = cellsOf[label];
    // Ordered border of the crown's cells.
    std::unordered_map<int, int> next;
    for (int c : crownCells) {
      const Eigen::Vector3i& t = g.Cell(c);
      for (int k = 0; k < 3; ++k) {
        const int other = g.CellNeighbours(c)[k];
        // An edge belongs to the border when the cell across it has another label or does not
        // exist; it keeps the direction of the crown's own cell.
        if (other < 0 || m_labels[static_cast<std::size_t>(other)] != label) next[t[k]] = t[(k + 1) % 3];
      }
    }
    std::vector<int> best;
    std::unordered_set<int> used;
    for (const auto& entry : next) {
      if (used.count(entry.first)) continue;
      std::vector<int> chain;
      int at = entry.first;
      while (!used.count(at) && next.count(at)) {
        used.insert(at);
        chain.push_back(at);
        at = next[at];
      }
      // Only a chain that returns to its start counts. With closed loops of 120 and 9 points, the
      // one of 120 is kept.
      if (at == entry.first && chain.size() > best.size()) best = chain;
    }
    auto points = vtkSmartPointer<vtkPoints>::New();
    for (int v : best) points->InsertNextPoint(g.Point(v).data());
    auto border = vtkSmartPointer<vtkPolyData>::New();
    border->SetPoints(points);
    auto lines = vtkSmartPointer<vtkCellArray>::New();
    if (!best.empty()) {
      // The first point is listed again to close the line: four points give 0, 1, 2, 3, 0.
      lines->InsertNextCell(static_cast<vtkIdType>(best.size() + 1));
      for (std::size_t k = 0; k <= best.size(); ++k) lines->InsertCellPoint(static_cast<vtkIdType>(k % best.size()));
    }
    border->SetLines(lines);
    // An empty border is stored too, so that later ones keep their positions.
    m_borders.push_back(border);
    m_crowns.push_back(Extract(label, nullptr, &crownCells));
  }
  return true;
}

void CSegmentArchPolyData::GetErrorTeeth(std::vector<int>& teeth, int& kind) const {
  teeth = m_errorTeeth;
  // The stored kind may remain from an earlier step, so it is reported only while teeth are
  // listed.
  kind = m_errorTeeth.empty() ? 0 : m_errorKind;
}

vtkSmartPointer<vtkPolyData> CSegmentArchPolyData::GetToothCrown(int i) const {
  int k = 0;
  for (const auto& entry : m_lines) {
    if (entry.first == i) return k < static_cast<int>(m_crowns.size()) ? m_crowns[k] : nullptr;
    ++k;
  }
  return nullptr;
}

// Returns jaw point numbers without repeating the first at the end. An unknown line and a line
// without a path both give an empty result.
std::vector<int> CSegmentArchPolyData::GetCuttingPath(int i) const {
  const auto found = m_lines.find(i);
  return found == m_lines.end() ? std::vector<int>() : found->second.path;
}

// Finds the border by position, under the same condition as GetToothCrown.
vtkSmartPointer<vtkPolyData> CSegmentArchPolyData::GetCuttingLine(int i) const {
  int k = 0;
  for (const auto& entry : m_lines) {
    if (entry.first == i) return k < static_cast<int>(m_borders.size()) ? m_borders[k] : nullptr;
    ++k;
  }
  return nullptr;
}
