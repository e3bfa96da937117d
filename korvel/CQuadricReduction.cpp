// Garland-Heckbert edge collapse in slabs, on flat arrays. Slabs are
// independent once the edges along their cuts are fixed: a collapse touching
// a cut vertex keeps that vertex where it is, an edge between two fixed
// vertices is never collapsed, and no collapse links two cut vertices that had
// no edge, so the cut stays exactly as it was on both sides and the slabs join
// without a crack or a doubled edge.
#include "korvel/CQuadricReduction.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <queue>
#include <thread>
#include <utility>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkPoints.h>

#include "korvel/CPolydataRepairSoup.h"

namespace {

using Vec = std::array<double, 3>;
using Tri = std::array<int, 3>;

constexpr int kMaxSlabs = 16;
constexpr vtkIdType kMinSlabTriangles = 20000;
// The weight of the planes across border edges (Garland-Heckbert's border
// constraint): a border moves far less than the surface inside it.
constexpr double kBorderWeight = 100;
// A collapse may turn no remaining triangle by more than about 78 degrees,
// and may leave none flatter than this sine of its angle at the new point:
// folds and slivers are what the repair would cut out again.
constexpr double kMinTurnCos = 0.2;
constexpr double kMinSine = 1e-3;
// Rounds over all edges left: a collapse refused once may be allowed after
// its neighbours changed.
constexpr int kRounds = 4;

Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct Surface {
  std::vector<Vec> points;
  std::vector<Tri> tris;
  std::vector<std::array<int, 3>> neighbour;  // across edge (k, k+1), -1 on the border
};

int CornerOf(const Tri& t, int v) { return t[0] == v ? 0 : t[1] == v ? 1 : 2; }

// The points and triangles of the mesh. Strict: false unless it holds only
// triangles over points it has. Otherwise cells of other kinds, and triangles
// over points it lacks, are left out (as the mending leaves them out).
bool ReadSoup(vtkPolyData* mesh, Surface& surface, bool strict) {
  if (!mesh->GetPoints() || !mesh->GetPolys()) return false;
  if (strict && mesh->GetNumberOfCells() != mesh->GetPolys()->GetNumberOfCells()) return false;
  const vtkIdType pointCount = mesh->GetNumberOfPoints();
  surface.points.resize(static_cast<std::size_t>(pointCount));
  for (vtkIdType i = 0; i < pointCount; ++i) mesh->GetPoint(i, surface.points[static_cast<std::size_t>(i)].data());
  auto it = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
  surface.tris.reserve(static_cast<std::size_t>(mesh->GetPolys()->GetNumberOfCells()));
  for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
    vtkIdType n;
    const vtkIdType* ids;
    it->GetCurrentCell(n, ids);
    const bool fits =
        n == 3 && std::all_of(ids, ids + 3, [pointCount](vtkIdType id) { return id >= 0 && id < pointCount; });
    if (!fits) {
      if (strict) return false;
      continue;
    }
    surface.tris.push_back({static_cast<int>(ids[0]), static_cast<int>(ids[1]), static_cast<int>(ids[2])});
  }
  return true;
}

// The triangles' neighbours; false unless they form an oriented, edge- and
// vertex-manifold surface.
bool Connect(Surface& surface) {
  for (const Tri& t : surface.tris)
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) return false;
  // Each edge used once (border) or twice in opposite directions.
  struct Use {
    std::uint64_t key;
    int tri;
    int corner;
  };
  // Grouped by the lower point first (a counting sort), then sorted within
  // each small group: much faster than sorting all uses at once.
  std::vector<int> start(surface.points.size() + 1, 0);
  for (const Tri& t : surface.tris)
    for (int k = 0; k < 3; ++k) ++start[std::min(t[k], t[(k + 1) % 3]) + 1];
  for (std::size_t v = 0; v < surface.points.size(); ++v) start[v + 1] += start[v];
  std::vector<Use> uses(surface.tris.size() * 3);
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (int f = 0; f < static_cast<int>(surface.tris.size()); ++f)
    for (int k = 0; k < 3; ++k) {
      int a = surface.tris[f][k], b = surface.tris[f][(k + 1) % 3];
      if (a > b) std::swap(a, b);
      uses[fill[a]++] = {(static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b), f, k};
    }
  for (std::size_t v = 0; v < surface.points.size(); ++v)
    std::sort(uses.begin() + start[v], uses.begin() + start[v + 1],
              [](const Use& a, const Use& b) { return a.key < b.key; });
  surface.neighbour.assign(surface.tris.size(), {-1, -1, -1});
  std::vector<int> borderOut(surface.points.size(), 0);
  for (std::size_t i = 0; i < uses.size();) {
    std::size_t j = i + 1;
    while (j < uses.size() && uses[j].key == uses[i].key) ++j;
    const Use& u = uses[i];
    if (j - i == 1) {
      if (++borderOut[surface.tris[u.tri][u.corner]] > 1) return false;  // two fans meet at this point
    } else if (j - i == 2) {
      const Use& v = uses[i + 1];
      if (surface.tris[u.tri][u.corner] == surface.tris[v.tri][v.corner]) return false;  // orientations disagree
      surface.neighbour[u.tri][u.corner] = v.tri;
      surface.neighbour[v.tri][v.corner] = u.tri;
    } else {
      return false;
    }
    i = j;
  }

  // One fan at each point: walking round it from one of its triangles, across
  // the edges at the point, reaches all of them (two closed fans meeting at a
  // point pass the edge tests above).
  std::vector<int> count(surface.points.size(), 0), first(surface.points.size(), -1);
  for (int f = 0; f < static_cast<int>(surface.tris.size()); ++f)
    for (int v : surface.tris[f]) {
      if (count[v]++ == 0) first[v] = f;
    }
  for (std::size_t v = 0; v < surface.points.size(); ++v) {
    if (count[v] < 2) continue;
    const int p = static_cast<int>(v), f0 = first[v];
    int reached = 1;
    bool closed = false;
    for (int f = surface.neighbour[f0][CornerOf(surface.tris[f0], p)]; f >= 0 && reached <= count[v];
         f = surface.neighbour[f][CornerOf(surface.tris[f], p)]) {
      if (f == f0) {
        closed = true;
        break;
      }
      ++reached;
    }
    if (!closed)
      for (int f = surface.neighbour[f0][(CornerOf(surface.tris[f0], p) + 2) % 3]; f >= 0 && reached <= count[v];
           f = surface.neighbour[f][(CornerOf(surface.tris[f], p) + 2) % 3])
        ++reached;
    if (reached != count[v]) return false;
  }
  return true;
}

// A symmetric 4x4 plane quadric, its upper triangle by rows.
struct Quadric {
  std::array<double, 10> q{};

  void AddPlane(const Vec& n, double d, double w) {
    q[0] += w * n[0] * n[0];
    q[1] += w * n[0] * n[1];
    q[2] += w * n[0] * n[2];
    q[3] += w * n[0] * d;
    q[4] += w * n[1] * n[1];
    q[5] += w * n[1] * n[2];
    q[6] += w * n[1] * d;
    q[7] += w * n[2] * n[2];
    q[8] += w * n[2] * d;
    q[9] += w * d * d;
  }
  Quadric operator+(const Quadric& o) const {
    Quadric s;
    for (int i = 0; i < 10; ++i) s.q[i] = q[i] + o.q[i];
    return s;
  }
  double Error(const Vec& p) const {
    const double x = p[0], y = p[1], z = p[2];
    return q[0] * x * x + 2 * q[1] * x * y + 2 * q[2] * x * z + 2 * q[3] * x + q[4] * y * y + 2 * q[5] * y * z +
           2 * q[6] * y + q[7] * z * z + 2 * q[8] * z + q[9];
  }
};

// The point of least error for merging a and b: the quadric's minimum where
// it is well defined and near the edge, else the best point along the edge.
Vec Placement(const Quadric& Q, const Vec& a, const Vec& b) {
  const auto& q = Q.q;
  const double c00 = q[4] * q[7] - q[5] * q[5], c01 = q[2] * q[5] - q[1] * q[7], c02 = q[1] * q[5] - q[2] * q[4];
  const double det = q[0] * c00 + q[1] * c01 + q[2] * c02;
  const double trace = q[0] + q[4] + q[7];
  const Vec edge = Sub(b, a);
  const double length2 = Dot(edge, edge);
  if (std::abs(det) > 1e-9 * trace * trace * trace) {
    const double c11 = q[0] * q[7] - q[2] * q[2], c12 = q[1] * q[2] - q[0] * q[5], c22 = q[0] * q[4] - q[1] * q[1];
    const double r0 = -q[3], r1 = -q[6], r2 = -q[8];
    const Vec x = {(c00 * r0 + c01 * r1 + c02 * r2) / det, (c01 * r0 + c11 * r1 + c12 * r2) / det,
                   (c02 * r0 + c12 * r1 + c22 * r2) / det};
    const Vec mid = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
    const Vec off = Sub(x, mid);
    if (Dot(off, off) <= length2) return x;
  }
  // Along the edge the error is a parabola in t: fitted through three values.
  const double e0 = Q.Error(a), e1 = Q.Error(b);
  const Vec mid = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
  const double eh = Q.Error(mid);
  const double A = 2 * (e0 + e1 - 2 * eh), B = e1 - e0 - A;
  if (A > 0) {
    const double t = -B / (2 * A);
    if (t > 0 && t < 1) return {a[0] + t * edge[0], a[1] + t * edge[1], a[2] + t * edge[2]};
  }
  return e0 <= e1 ? a : b;
}

// One slab after reduction: its triangles over points that are either new
// or kept fixed points, named by their surface index.
struct SlabResult {
  bool built = false;
  std::vector<Vec> fresh;
  std::vector<int> surfaceIndex;      // per local vertex: the surface point of a fixed vertex, else -1
  std::vector<vtkIdType> localToOut;  // filled on joining
  std::vector<Tri> tris;              // over local vertex numbers
};

// The edge collapse of one slab. Each vertex lists the triangles at it in a
// shared pool (a collapse writes the kept vertex's new list at the pool's
// end); the queue holds edges with the versions of their ends, and an entry
// whose end changed since is stale.
class SlabCollapse {
 public:
  SlabCollapse(const Surface& surface, const std::vector<int>& slabOf, const std::vector<int>& members, int slab,
               bool keepBorder) {
    std::vector<int> localOf(surface.points.size(), -1);
    auto local = [&](int v) {
      if (localOf[v] < 0) {
        localOf[v] = static_cast<int>(m_surfaceOf.size());
        m_surfaceOf.push_back(v);
        m_pos.push_back(surface.points[v]);
      }
      return localOf[v];
    };
    m_tris.reserve(members.size());
    for (int f : members) {
      const Tri& t = surface.tris[f];
      m_tris.push_back({local(t[0]), local(t[1]), local(t[2])});
    }
    const std::size_t n = m_pos.size();
    m_fixed.assign(n, 0);
    m_border.assign(n, 0);
    m_gone.assign(n, 0);
    m_version.assign(n, 0);
    m_mark.assign(n, 0);
    m_quadric.assign(n, Quadric());
    m_dead.assign(m_tris.size(), 0);

    for (std::size_t i = 0; i < members.size(); ++i) {
      const Tri& t = m_tris[i];
      const Vec normal = Cross(Sub(m_pos[t[1]], m_pos[t[0]]), Sub(m_pos[t[2]], m_pos[t[0]]));
      const double area2 = std::sqrt(Dot(normal, normal));
      const Vec unit = area2 > 0 ? Vec{normal[0] / area2, normal[1] / area2, normal[2] / area2} : Vec{0, 0, 0};
      const double d = -Dot(unit, m_pos[t[0]]);
      for (int v : t) m_quadric[v].AddPlane(unit, d, 1);
      for (int k = 0; k < 3; ++k) {
        const int g = surface.neighbour[members[i]][k];
        const bool outside = g < 0 || slabOf[g] != slab;
        if (!outside) continue;
        const int a = t[k], b = t[(k + 1) % 3];
        m_border[a] = m_border[b] = 1;
        if (g >= 0 || keepBorder) m_fixed[a] = m_fixed[b] = 1;
        // The plane through the edge across the triangle.
        Vec across = Cross(Sub(m_pos[b], m_pos[a]), unit);
        const double length = std::sqrt(Dot(across, across));
        if (length > 0) {
          across = {across[0] / length, across[1] / length, across[2] / length};
          const double e = -Dot(across, m_pos[a]);
          m_quadric[a].AddPlane(across, e, kBorderWeight);
          m_quadric[b].AddPlane(across, e, kBorderWeight);
        }
      }
    }

    m_start.assign(n, 0);
    m_count.assign(n, 0);
    for (const Tri& t : m_tris)
      for (int v : t) ++m_count[v];
    int offset = 0;
    for (std::size_t v = 0; v < n; ++v) {
      m_start[v] = offset;
      offset += m_count[v];
    }
    m_pool.reserve(static_cast<std::size_t>(offset) * 3);
    m_pool.resize(static_cast<std::size_t>(offset));
    std::vector<int> fill(m_start);
    for (int f = 0; f < static_cast<int>(m_tris.size()); ++f)
      for (int v : m_tris[f]) m_pool[fill[v]++] = f;
    m_faces = m_tris.size();
  }

  void Run(std::size_t target) {
    for (int round = 0; round < kRounds && m_faces > target; ++round) {
      Queue queue;
      for (int f = 0; f < static_cast<int>(m_tris.size()); ++f) {
        if (m_dead[f]) continue;
        for (int k = 0; k < 3; ++k) {
          const int a = m_tris[f][k], b = m_tris[f][(k + 1) % 3];
          // Inner edges once (from the triangle running them upwards),
          // border edges from their only triangle.
          if (a < b || SharedTriangles(a, b) == 1) Push(queue, a, b);
        }
      }
      std::size_t collapsed = 0;
      while (!queue.empty() && m_faces > target) {
        const Entry e = queue.top();
        queue.pop();
        if (m_gone[e.a] || m_gone[e.b] || m_version[e.a] != e.va || m_version[e.b] != e.vb) continue;
        int a = e.a, b = e.b;
        if (m_fixed[a]) std::swap(a, b);  // the fixed end stays
        const Vec p = m_fixed[b] ? m_pos[b] : Placement(m_quadric[a] + m_quadric[b], m_pos[a], m_pos[b]);
        if (!CanCollapse(a, b, p, target)) continue;
        Collapse(a, b, p);
        ++collapsed;
        ++m_stamp;
        for (int f : List(b)) {
          if (m_dead[f]) continue;
          for (int w : m_tris[f])
            if (w != b && m_mark[w] != m_stamp) {
              m_mark[w] = m_stamp;
              Push(queue, b, w);
            }
        }
      }
      if (collapsed == 0) break;
    }
  }

  void Write(SlabResult& result) const {
    std::vector<int> number(m_pos.size(), -1);
    result.tris.reserve(m_faces);
    for (std::size_t f = 0; f < m_tris.size(); ++f) {
      if (m_dead[f]) continue;
      Tri t;
      for (int k = 0; k < 3; ++k) {
        const int v = m_tris[f][k];
        if (number[v] < 0) {
          number[v] = static_cast<int>(result.fresh.size());
          result.fresh.push_back(m_pos[v]);
          result.surfaceIndex.push_back(m_fixed[v] ? m_surfaceOf[v] : -1);
        }
        t[k] = number[v];
      }
      result.tris.push_back(t);
    }
    result.built = true;
  }

 private:
  struct Entry {
    double cost;
    int a, b;
    unsigned va, vb;
    bool operator>(const Entry& o) const { return cost > o.cost; }
  };
  using Queue = std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>>;

  struct Range {
    const int* first;
    const int* last;
    const int* begin() const { return first; }
    const int* end() const { return last; }
  };
  Range List(int v) const {
    const int* at = m_pool.data() + m_start[v];
    return {at, at + m_count[v]};
  }
  static bool Holds(const Tri& t, int v) { return t[0] == v || t[1] == v || t[2] == v; }

  int SharedTriangles(int a, int b) const {
    int shared = 0;
    for (int f : List(a))
      if (!m_dead[f] && Holds(m_tris[f], b)) ++shared;
    return shared;
  }

  void Push(Queue& queue, int a, int b) {
    if (m_fixed[a] && m_fixed[b]) return;  // an edge between fixed points never goes
    const Quadric q = m_quadric[a] + m_quadric[b];
    Vec p;
    if (m_fixed[a])
      p = m_pos[a];
    else if (m_fixed[b])
      p = m_pos[b];
    else
      p = Placement(q, m_pos[a], m_pos[b]);
    queue.push({std::max(0.0, q.Error(p)), a, b, m_version[a], m_version[b]});
  }

  // Whether a may be merged into b at p: the link condition (the only points
  // next to both are the far corners of the edge's triangles), no pinch of
  // two borders, no triangle left with two border edges folded away, no
  // doubled triangle, no link between fixed points that had no edge, no
  // triangle turned over or flattened, and no more triangles removed than
  // the budget leaves.
  bool CanCollapse(int a, int b, const Vec& p, std::size_t target) {
    ++m_stamp;
    int shared = 0;
    int far[2] = {-1, -1};
    for (int f : List(b)) {
      if (m_dead[f]) continue;
      const Tri& t = m_tris[f];
      if (Holds(t, a)) {
        if (shared == 2) return false;
        far[shared++] = t[0] != a && t[0] != b ? t[0] : t[1] != a && t[1] != b ? t[1] : t[2];
      }
      for (int w : t) m_mark[w] = m_stamp;
    }
    if (shared == 0) return false;
    if (m_faces < target + static_cast<std::size_t>(shared)) return false;
    if (shared == 2 && m_border[a] && m_border[b]) return false;
    for (int i = 0; i < shared; ++i)
      if (SharedTriangles(far[i], a) == 1 && SharedTriangles(far[i], b) == 1) return false;
    bool farEdgeAtA = false, farEdgeAtB = false;
    for (int f : List(a)) {
      if (m_dead[f]) continue;
      const Tri& t = m_tris[f];
      if (Holds(t, b)) continue;
      if (shared == 2 && Holds(t, far[0]) && Holds(t, far[1])) farEdgeAtA = true;
      for (int w : t) {
        if (w == a || m_mark[w] != m_stamp) {
          if (w != a && m_fixed[b] && m_fixed[w]) return false;  // would join two fixed points
          continue;
        }
        if (w != far[0] && w != far[1]) return false;
      }
      if (!Keeps(t, a, p)) return false;
    }
    for (int f : List(b)) {
      if (m_dead[f]) continue;
      const Tri& t = m_tris[f];
      if (Holds(t, a)) continue;
      if (shared == 2 && Holds(t, far[0]) && Holds(t, far[1])) farEdgeAtB = true;
      if (!Keeps(t, b, p)) return false;
    }
    return !(farEdgeAtA && farEdgeAtB);
  }

  // Whether triangle t, its corner v moved to p, still faces about the way
  // it did and is no sliver.
  bool Keeps(const Tri& t, int v, const Vec& p) const {
    if (p == m_pos[v]) return true;
    const int k = CornerOf(t, v);
    const Vec& q = m_pos[t[(k + 1) % 3]];
    const Vec& r = m_pos[t[(k + 2) % 3]];
    const Vec before = Cross(Sub(q, m_pos[v]), Sub(r, m_pos[v]));
    const Vec e1 = Sub(q, p), e2 = Sub(r, p);
    const Vec after = Cross(e1, e2);
    const double lb = Dot(before, before), la = Dot(after, after);
    if (la <= kMinSine * kMinSine * Dot(e1, e1) * Dot(e2, e2)) return false;
    const double turn = Dot(before, after);
    return turn > 0 && turn * turn > kMinTurnCos * kMinTurnCos * lb * la;
  }

  void Collapse(int a, int b, const Vec& p) {
    const int start = static_cast<int>(m_pool.size());
    for (int i = m_start[b], end = m_start[b] + m_count[b]; i < end; ++i) {
      const int f = m_pool[i];
      if (m_dead[f]) continue;
      if (Holds(m_tris[f], a)) {
        m_dead[f] = 1;
        --m_faces;
      } else {
        m_pool.push_back(f);
      }
    }
    for (int i = m_start[a], end = m_start[a] + m_count[a]; i < end; ++i) {
      const int f = m_pool[i];
      if (m_dead[f]) continue;
      m_tris[f][CornerOf(m_tris[f], a)] = b;
      m_pool.push_back(f);
    }
    m_start[b] = start;
    m_count[b] = static_cast<int>(m_pool.size()) - start;
    m_count[a] = 0;
    m_gone[a] = 1;
    m_pos[b] = p;
    m_quadric[b] = m_quadric[a] + m_quadric[b];
    m_border[b] = m_border[a] || m_border[b];
    ++m_version[b];
  }

  std::vector<int> m_surfaceOf;
  std::vector<Vec> m_pos;
  std::vector<Quadric> m_quadric;
  std::vector<char> m_fixed, m_border, m_gone, m_dead;
  std::vector<unsigned> m_version;
  std::vector<unsigned> m_mark;
  unsigned m_stamp = 0;
  std::vector<Tri> m_tris;
  std::vector<int> m_start, m_count, m_pool;
  std::size_t m_faces = 0;
};

void ReduceSlab(const Surface& surface, const std::vector<int>& slabOf, const std::vector<int>& members, int slab,
                std::size_t target, bool keepBorder, SlabResult& result) {
  SlabCollapse collapse(surface, slabOf, members, slab, keepBorder);
  if (members.size() > target) collapse.Run(target);
  collapse.Write(result);
}

vtkSmartPointer<vtkPolyData> Join(const Surface& surface, std::vector<SlabResult>& slabs) {
  std::vector<vtkIdType> outOfSurface(surface.points.size(), -1);
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToFloat();
  std::size_t triangles = 0;
  for (SlabResult& slab : slabs) {
    triangles += slab.tris.size();
    slab.localToOut.assign(slab.fresh.size(), -1);
    for (std::size_t i = 0; i < slab.fresh.size(); ++i) {
      const int s = slab.surfaceIndex[i];
      vtkIdType& out = s >= 0 ? outOfSurface[s] : slab.localToOut[i];
      if (out < 0) {
        const Vec& p = s >= 0 ? surface.points[s] : slab.fresh[i];
        out = points->InsertNextPoint(p[0], p[1], p[2]);
      }
      slab.localToOut[i] = out;
    }
  }
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  polys->AllocateExact(static_cast<vtkIdType>(triangles), static_cast<vtkIdType>(triangles * 3));
  for (const SlabResult& slab : slabs)
    for (const Tri& t : slab.tris) {
      const vtkIdType ids[3] = {slab.localToOut[t[0]], slab.localToOut[t[1]], slab.localToOut[t[2]]};
      polys->InsertNextCell(3, ids);
    }
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  return mesh;
}

// The surface as a mesh of float points, as the reduction gives it, with
// only the points its triangles use.
vtkSmartPointer<vtkPolyData> WriteSurface(const Surface& surface) {
  std::vector<vtkIdType> out(surface.points.size(), -1);
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToFloat();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  polys->AllocateExact(static_cast<vtkIdType>(surface.tris.size()), static_cast<vtkIdType>(surface.tris.size() * 3));
  for (const Tri& t : surface.tris) {
    vtkIdType ids[3];
    for (int k = 0; k < 3; ++k) {
      if (out[t[k]] < 0) out[t[k]] = points->InsertNextPoint(surface.points[t[k]].data());
      ids[k] = out[t[k]];
    }
    polys->InsertNextCell(3, ids);
  }
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  return mesh;
}

vtkSmartPointer<vtkPolyData> ReduceSurface(const Surface& surface, vtkIdType targetTriangles, int slabs,
                                           bool keepBorder) {
  const vtkIdType count = static_cast<vtkIdType>(surface.tris.size());
  if (slabs <= 0) slabs = std::min<int>(kMaxSlabs, std::max(1u, std::thread::hardware_concurrency()));
  slabs = static_cast<int>(std::max<vtkIdType>(1, std::min<vtkIdType>(slabs, count / kMinSlabTriangles)));

  // Slabs of equal triangle count along the longest side of the bounding box.
  Vec low = surface.points.front(), high = low;
  for (const Vec& p : surface.points)
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], p[a]);
      high[a] = std::max(high[a], p[a]);
    }
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (high[a] - low[a] > high[axis] - low[axis]) axis = a;
  std::vector<std::pair<double, int>> order(surface.tris.size());
  for (std::size_t f = 0; f < surface.tris.size(); ++f) {
    const Tri& t = surface.tris[f];
    order[f] = {surface.points[t[0]][axis] + surface.points[t[1]][axis] + surface.points[t[2]][axis],
                static_cast<int>(f)};
  }
  std::sort(order.begin(), order.end());
  std::vector<int> slabOf(surface.tris.size());
  std::vector<std::vector<int>> members(static_cast<std::size_t>(slabs));
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const int s = static_cast<int>(rank * static_cast<std::size_t>(slabs) / order.size());
    slabOf[order[rank].second] = s;
    members[s].push_back(order[rank].second);
  }
  // Each slab's share of the budget, the rounding left over given to the
  // first ones so that the shares add up to the budget.
  std::vector<std::size_t> targets(static_cast<std::size_t>(slabs));
  std::size_t given = 0;
  for (int s = 0; s < slabs; ++s) {
    targets[s] = static_cast<std::size_t>(static_cast<double>(members[s].size()) * targetTriangles / count);
    given += targets[s];
  }
  for (int s = 0; given < static_cast<std::size_t>(targetTriangles); s = (s + 1) % slabs, ++given) ++targets[s];

  std::vector<SlabResult> results(static_cast<std::size_t>(slabs));
  // A slab that fails (out of memory, say) is reported as not built.
  auto run = [&](int s) {
    try {
      ReduceSlab(surface, slabOf, members[s], s, targets[s], keepBorder, results[s]);
    } catch (const std::exception&) {
      results[s] = SlabResult();
    }
  };
  std::vector<std::thread> workers;
  for (int s = 1; s < slabs; ++s) workers.emplace_back(run, s);
  run(0);
  for (std::thread& worker : workers) worker.join();
  for (const SlabResult& result : results)
    if (!result.built) return slabs > 1 ? ReduceSurface(surface, targetTriangles, 1, keepBorder) : nullptr;

  vtkSmartPointer<vtkPolyData> reduced = Join(surface, results);
  // A slab that ran out of collapses leaves the whole above the budget; the
  // joined surface, now without cuts, finishes the job.
  if (slabs > 1 && reduced->GetNumberOfCells() > targetTriangles) {
    vtkSmartPointer<vtkPolyData> finished = CQuadricReduction::Reduce(reduced, targetTriangles, 1, keepBorder);
    if (finished) return finished;
  }
  return reduced;
}

}  // namespace

vtkSmartPointer<vtkPolyData> CQuadricReduction::Reduce(vtkPolyData* mesh, vtkIdType targetTriangles, int slabs,
                                                       bool keepBorder) {
  if (!mesh || targetTriangles < 1) return nullptr;
  Surface surface;
  if (!ReadSoup(mesh, surface, true) || !Connect(surface)) return nullptr;
  if (static_cast<vtkIdType>(surface.tris.size()) <= targetTriangles) {
    auto copy = vtkSmartPointer<vtkPolyData>::New();
    copy->DeepCopy(mesh);
    return copy;
  }
  return ReduceSurface(surface, targetTriangles, slabs, keepBorder);
}

vtkSmartPointer<vtkPolyData> CQuadricReduction::ReduceMended(vtkPolyData* mesh, vtkIdType targetTriangles,
                                                             bool keepBorder, double* mendSeconds) {
  if (mendSeconds) *mendSeconds = 0;
  if (!mesh || targetTriangles < 1) return nullptr;
  Surface surface;
  if (!ReadSoup(mesh, surface, false)) return nullptr;
  const bool whole = static_cast<vtkIdType>(surface.tris.size()) == mesh->GetNumberOfCells();
  if (!whole || !Connect(surface)) {
    const auto start = std::chrono::steady_clock::now();
    surface.neighbour.clear();
    repair_soup::MendSoup(surface.points, surface.tris);
    bool connected = !surface.tris.empty() && Connect(surface);
    if (!connected && !surface.tris.empty()) {
      repair_soup::OrientSoup(surface.points, surface.tris);
      connected = Connect(surface);
    }
    if (mendSeconds) *mendSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!connected) return nullptr;
    // Points no triangle uses any more are left out of the result.
    if (static_cast<vtkIdType>(surface.tris.size()) <= targetTriangles) return WriteSurface(surface);
    return ReduceSurface(surface, targetTriangles, 0, keepBorder);
  }
  if (static_cast<vtkIdType>(surface.tris.size()) <= targetTriangles) {
    auto copy = vtkSmartPointer<vtkPolyData>::New();
    copy->DeepCopy(mesh);
    return copy;
  }
  return ReduceSurface(surface, targetTriangles, 0, keepBorder);
}
