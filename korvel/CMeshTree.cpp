#include "korvel/CMeshTree.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <cstdint>
#include <limits>
#include <mutex>
#include <unordered_map>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CellWalk.h"

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using Triangle3 = Kernel::Triangle_3;
using TriangleIterator = std::vector<Triangle3>::const_iterator;
using Primitive = CGAL::AABB_triangle_primitive<Kernel, TriangleIterator>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;

// Where on a triangle (a, b, c) the closest point lies.
enum class Region { kFace, kEdgeAB, kEdgeBC, kEdgeCA, kA, kB, kC };

// Closest point of a triangle to p and the region it lies in (Ericson,
// Real-Time Collision Detection, 5.1.5).
Eigen::Vector3d ClosestOnTriangle(const Eigen::Vector3d& p, const Eigen::Vector3d& a, const Eigen::Vector3d& b,
                                  const Eigen::Vector3d& c, Region& region) {
  const Eigen::Vector3d ab = b - a, ac = c - a, ap = p - a;
  const double d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return region = Region::kA, a;
  const Eigen::Vector3d bp = p - b;
  const double d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return region = Region::kB, b;
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return region = Region::kEdgeAB, a + ab * (d1 / (d1 - d3));
  const Eigen::Vector3d cp = p - c;
  const double d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return region = Region::kC, c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return region = Region::kEdgeCA, a + ac * (d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return region = Region::kEdgeBC, b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const double denom = 1.0 / (va + vb + vc);
  region = Region::kFace;
  return a + ab * (vb * denom) + ac * (vc * denom);
}

double AngleAt(const Eigen::Vector3d& at, const Eigen::Vector3d& u, const Eigen::Vector3d& v) {
  const Eigen::Vector3d e1 = u - at, e2 = v - at;
  return std::atan2(e1.cross(e2).norm(), e1.dot(e2));
}

// One cache slot: the tree of one geometry of one mesh.
struct Entry {
  explicit Entry(vtkMTimeType time) : mtime(time) {}
  const vtkMTimeType mtime;
  std::once_flag once;
  std::shared_ptr<const CMeshTree> tree;
  std::uint64_t lastUse = 0;
  std::size_t triangles = 0;  // counted once built
};

struct Cache {
  std::mutex mutex;
  std::unordered_map<const vtkPolyData*, std::shared_ptr<Entry>> entries;
  std::uint64_t clock = 0;
  std::size_t triangles = 0;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// Drops the least recently used trees until the budget holds; the newest stays.
void TrimCache(Cache& cache, const Entry* newest) {
  while (cache.triangles > CMeshTree::kCacheTriangleBudget) {
    auto oldest = cache.entries.end();
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it)
      if (it->second.get() != newest && it->second->triangles > 0 &&
          (oldest == cache.entries.end() || it->second->lastUse < oldest->second->lastUse))
        oldest = it;
    if (oldest == cache.entries.end()) return;
    cache.triangles -= oldest->second->triangles;
    cache.entries.erase(oldest);
  }
}

// A binary hierarchy over items by median splits of their centres along the
// longest side; leaves hold at most `leafSize` items. `boxOf(i, box)` extends
// a box by item i.
template <class Node, class BoxOf>
void BuildHierarchy(std::vector<Node>& nodes, std::vector<int>& order, const std::vector<Eigen::Vector3d>& centres,
                    BoxOf boxOf, int leafSize) {
  nodes.clear();
  order.resize(centres.size());
  std::iota(order.begin(), order.end(), 0);
  if (order.empty()) return;
  struct Task {
    int node, first, count;
  };
  std::vector<Task> tasks{{0, 0, static_cast<int>(order.size())}};
  nodes.emplace_back();
  while (!tasks.empty()) {
    const Task t = tasks.back();
    tasks.pop_back();
    Eigen::AlignedBox3d box, spread;
    for (int i = t.first; i < t.first + t.count; ++i) {
      boxOf(order[i], box);
      spread.extend(centres[order[i]]);
    }
    nodes[t.node].box = box;
    if (t.count <= leafSize) {
      nodes[t.node].first = t.first;
      nodes[t.node].count = t.count;
      continue;
    }
    int axis;
    spread.sizes().maxCoeff(&axis);
    const int half = t.count / 2;
    std::nth_element(order.begin() + t.first, order.begin() + t.first + half, order.begin() + t.first + t.count,
                     [&](int a, int b) { return centres[a][axis] < centres[b][axis]; });
    const int left = static_cast<int>(nodes.size());
    nodes.emplace_back();
    nodes.emplace_back();
    nodes[t.node].children[0] = left;
    nodes[t.node].children[1] = left + 1;
    tasks.push_back({left, t.first, half});
    tasks.push_back({left + 1, t.first + half, t.count - half});
  }
}

}  // namespace

struct CMeshTree::Search {
  std::vector<Triangle3> triangles;
  Tree tree;
};

CMeshTree::CMeshTree() : m_search(std::make_unique<Search>()) {}
CMeshTree::~CMeshTree() = default;

std::shared_ptr<const CMeshTree> CMeshTree::Get(vtkPolyData* mesh) {
  if (!mesh) return nullptr;
  Cache& cache = TheCache();
  const vtkMTimeType mtime = mesh->GetMTime();
  std::shared_ptr<Entry> entry;
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    std::shared_ptr<Entry>& slot = cache.entries[mesh];
    // A changed geometry (or a new mesh at a freed address: modification
    // times only grow) replaces the old tree.
    if (!slot || slot->mtime != mtime) {
      if (slot) cache.triangles -= slot->triangles;
      slot = std::make_shared<Entry>(mtime);
    }
    slot->lastUse = ++cache.clock;
    entry = slot;
  }
  // Built outside the cache lock, so distinct meshes build in parallel;
  // threads asking for the same mesh wait here for the one that builds.
  std::call_once(entry->once, [&] {
    std::shared_ptr<CMeshTree> tree(new CMeshTree());
    tree->Build(mesh);
    entry->tree = std::move(tree);
  });
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto it = cache.entries.find(mesh);
    if (it != cache.entries.end() && it->second == entry && entry->triangles == 0) {
      entry->triangles = std::max<std::size_t>(1, entry->tree->TriangleCount());
      cache.triangles += entry->triangles;
      TrimCache(cache, entry.get());
    }
  }
  return entry->tree;
}

void CMeshTree::ClearCache() {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  // A tree still being built is counted by nobody: its entry is gone.
  cache.entries.clear();
  cache.triangles = 0;
}

std::size_t CMeshTree::CachedTriangles() {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.triangles;
}

void CMeshTree::Build(vtkPolyData* mesh) {
  vtkPoints* points = mesh->GetPoints();
  if (!points) return;
  const vtkIdType pointCount = points->GetNumberOfPoints();
  std::vector<int> used(static_cast<std::size_t>(pointCount), -1);
  std::vector<char> named(static_cast<std::size_t>(pointCount), 0);
  auto vertexOf = [&](vtkIdType id) {
    int& slot = used[static_cast<std::size_t>(id)];
    if (slot < 0) {
      double p[3];
      points->GetPoint(id, p);  // the form that writes into our buffer: safe beside other readers
      slot = static_cast<int>(m_vertices.size());
      m_vertices.emplace_back(p[0], p[1], p[2]);
      m_pointIds.push_back(static_cast<std::int64_t>(id));
    }
    return slot;
  };
  auto addTriangle = [&](vtkIdType a, vtkIdType b, vtkIdType c) {
    if (a < 0 || b < 0 || c < 0 || a >= pointCount || b >= pointCount || c >= pointCount) return;
    const Eigen::Vector3i t(vertexOf(a), vertexOf(b), vertexOf(c));
    const Eigen::Vector3d n = (m_vertices[t[1]] - m_vertices[t[0]]).cross(m_vertices[t[2]] - m_vertices[t[0]]);
    // Zero-area triangles have no side to be behind; their points still count.
    if (!(n.norm() > 0.0)) return;
    m_triangles.push_back(t);
    m_faceNormals.push_back(n.normalized());
  };
  auto markNamed = [&](vtkIdType n, const vtkIdType* ids) {
    for (vtkIdType k = 0; k < n; ++k)
      if (ids[k] >= 0 && ids[k] < pointCount) named[static_cast<std::size_t>(ids[k])] = 1;
  };
  // Iterators, not GetCell: they leave the mesh's own caches alone.
  if (vtkCellArray* polys = mesh->GetPolys()) {
    ForEachCell(polys, [&](vtkIdType n, const vtkIdType* ids) {
      markNamed(n, ids);
      for (vtkIdType k = 1; k + 1 < n; ++k) addTriangle(ids[0], ids[k], ids[k + 1]);
    });
  }
  if (vtkCellArray* strips = mesh->GetStrips()) {
    ForEachCell(strips, [&](vtkIdType n, const vtkIdType* ids) {
      markNamed(n, ids);
      for (vtkIdType k = 0; k + 2 < n; ++k)
        k % 2 ? addTriangle(ids[k + 1], ids[k], ids[k + 2]) : addTriangle(ids[k], ids[k + 1], ids[k + 2]);
    });
  }
  if (m_triangles.empty()) {
    m_vertices.clear();
    m_pointIds.clear();
    return;
  }
  for (vtkIdType id = 0; id < pointCount; ++id)
    if (used[static_cast<std::size_t>(id)] < 0) {
      m_loosePoints.push_back(static_cast<std::int64_t>(id));
      m_looseCellUsed.push_back(named[static_cast<std::size_t>(id)]);
    }

  // Angle-weighted vertex normals and edge normals: the pseudo-normals that
  // sign a distance correctly where the closest point is a corner or an edge.
  m_vertexNormals.assign(m_vertices.size(), Eigen::Vector3d::Zero());
  std::unordered_map<std::uint64_t, Eigen::Vector3d> edgeSums;
  edgeSums.reserve(m_triangles.size() * 2);
  auto edgeKey = [](int u, int v) {
    if (u > v) std::swap(u, v);
    return (static_cast<std::uint64_t>(u) << 32) | static_cast<std::uint32_t>(v);
  };
  for (std::size_t f = 0; f < m_triangles.size(); ++f) {
    const Eigen::Vector3i& t = m_triangles[f];
    for (int k = 0; k < 3; ++k) {
      const Eigen::Vector3d& at = m_vertices[t[k]];
      m_vertexNormals[t[k]] += AngleAt(at, m_vertices[t[(k + 1) % 3]], m_vertices[t[(k + 2) % 3]]) * m_faceNormals[f];
      auto [slot, inserted] = edgeSums.try_emplace(edgeKey(t[k], t[(k + 1) % 3]), Eigen::Vector3d::Zero());
      slot->second += m_faceNormals[f];
    }
  }
  for (auto& n : m_vertexNormals)
    if (n.norm() > 0.0) n.normalize();
  m_edgeNormals.resize(m_triangles.size());
  for (std::size_t f = 0; f < m_triangles.size(); ++f) {
    const Eigen::Vector3i& t = m_triangles[f];
    for (int k = 0; k < 3; ++k) {
      Eigen::Vector3d n = edgeSums[edgeKey(t[k], t[(k + 1) % 3])];
      m_edgeNormals[f].col(k) = n.norm() > 0.0 ? n.normalized() : m_faceNormals[f];
    }
  }

  m_box.setEmpty();
  for (const auto& v : m_vertices) m_box.extend(v);
  std::vector<Triangle3>& triangles = m_search->triangles;
  triangles.reserve(m_triangles.size());
  auto point = [&](int i) { return Kernel::Point_3(m_vertices[i][0], m_vertices[i][1], m_vertices[i][2]); };
  for (const auto& t : m_triangles) triangles.emplace_back(point(t[0]), point(t[1]), point(t[2]));
  m_search->tree.insert(triangles.cbegin(), triangles.cend());
  m_search->tree.build();
  // Built now, so that no query ever builds (queries run on many threads).
  m_search->tree.accelerate_distance_queries();
  BuildHierarchies();
}

void CMeshTree::BuildHierarchies() {
  std::vector<Eigen::Vector3d> centres;
  centres.reserve(m_triangles.size());
  for (const auto& t : m_triangles) centres.push_back((m_vertices[t[0]] + m_vertices[t[1]] + m_vertices[t[2]]) / 3.0);
  BuildHierarchy(
      m_faceNodes, m_faceOrder, centres,
      [&](int f, Eigen::AlignedBox3d& box) {
        for (int k = 0; k < 3; ++k) box.extend(m_vertices[m_triangles[f][k]]);
      },
      8);
  for (FaceNode& node : m_faceNodes) {
    if (!node.Leaf()) continue;
    node.sample = m_vertices[m_triangles[m_faceOrder[node.first]][0]];
    // Every normal a distance to these triangles can be signed with. A zero
    // corner normal never signs "behind", so it needs no room in the cone.
    std::vector<Eigen::Vector3d> normals;
    for (int i = node.first; i < node.first + node.count; ++i) {
      const int f = m_faceOrder[i];
      normals.push_back(m_faceNormals[f]);
      for (int k = 0; k < 3; ++k) {
        normals.push_back(m_edgeNormals[f].col(k));
        if (m_vertexNormals[m_triangles[f][k]].norm() > 0.0) normals.push_back(m_vertexNormals[m_triangles[f][k]]);
      }
    }
    Eigen::Vector3d sum = Eigen::Vector3d::Zero();
    for (const auto& n : normals) sum += n;
    if (!(sum.norm() > 1e-12)) continue;
    node.axis = sum.normalized();
    double cosine = 1.0;
    for (const auto& n : normals) cosine = std::min(cosine, n.dot(node.axis));
    // A little wider than measured, for the rounding of the dot products.
    cosine -= 1e-9;
    if (cosine <= 0.0) continue;
    node.cosSpread = cosine;
    node.sinSpread = std::sqrt(std::max(0.0, 1.0 - cosine * cosine)) + 1e-9;
  }
  // A parent's cone holds its children's; children follow their parent.
  for (std::size_t i = m_faceNodes.size(); i-- > 0;) {
    FaceNode& node = m_faceNodes[i];
    if (node.Leaf()) continue;
    const FaceNode& a = m_faceNodes[static_cast<std::size_t>(node.children[0])];
    const FaceNode& b = m_faceNodes[static_cast<std::size_t>(node.children[1])];
    node.sample = a.sample;
    if (a.cosSpread <= 0.0 || b.cosSpread <= 0.0) continue;
    const Eigen::Vector3d sum = a.axis + b.axis;
    if (!(sum.norm() > 1e-12)) continue;
    const Eigen::Vector3d axis = sum.normalized();
    auto reach = [&](const FaceNode& child) {
      return std::acos(std::clamp(axis.dot(child.axis), -1.0, 1.0)) + std::acos(std::min(1.0, child.cosSpread));
    };
    const double spread = std::max(reach(a), reach(b)) + 1e-9;
    if (spread >= M_PI / 2) continue;
    node.axis = axis;
    node.cosSpread = std::cos(spread);
    node.sinSpread = std::sin(spread);
  }
  BuildHierarchy(
      m_vertexNodes, m_vertexOrder, m_vertices, [&](int v, Eigen::AlignedBox3d& box) { box.extend(m_vertices[v]); },
      64);
  m_orderedPointIds.resize(m_vertexOrder.size());
  for (std::size_t i = 0; i < m_vertexOrder.size(); ++i)
    m_orderedPointIds[i] = m_pointIds[static_cast<std::size_t>(m_vertexOrder[i])];
  // Children follow their parent, so ranges are made from the last node up.
  m_vertexRanges.resize(m_vertexNodes.size());
  m_lowestIdEntries.resize(m_vertexNodes.size());
  for (std::size_t i = m_vertexNodes.size(); i-- > 0;) {
    const VertexNode& n = m_vertexNodes[i];
    m_vertexRanges[i] = n.Leaf() ? std::make_pair(n.first, n.first + n.count)
                                 : std::make_pair(m_vertexRanges[static_cast<std::size_t>(n.children[0])].first,
                                                  m_vertexRanges[static_cast<std::size_t>(n.children[1])].second);
    int lowest = n.Leaf() ? n.first : m_lowestIdEntries[static_cast<std::size_t>(n.children[0])];
    if (n.Leaf()) {
      for (int k = n.first + 1; k < n.first + n.count; ++k)
        if (m_orderedPointIds[static_cast<std::size_t>(k)] < m_orderedPointIds[static_cast<std::size_t>(lowest)])
          lowest = k;
    } else {
      const int other = m_lowestIdEntries[static_cast<std::size_t>(n.children[1])];
      if (m_orderedPointIds[static_cast<std::size_t>(other)] < m_orderedPointIds[static_cast<std::size_t>(lowest)])
        lowest = other;
    }
    m_lowestIdEntries[i] = lowest;
  }
  m_orderBoxes.resize(m_faceOrder.size());
  for (std::size_t j = 0; j < m_faceOrder.size(); ++j) {
    const Eigen::Vector3i& t = m_triangles[static_cast<std::size_t>(m_faceOrder[j])];
    const Eigen::Vector3d lo = m_vertices[t[0]].cwiseMin(m_vertices[t[1]]).cwiseMin(m_vertices[t[2]]);
    const Eigen::Vector3d hi = m_vertices[t[0]].cwiseMax(m_vertices[t[1]]).cwiseMax(m_vertices[t[2]]);
    for (int k = 0; k < 3; ++k) m_orderBoxes[j].lo[k] = lo[k], m_orderBoxes[j].hi[k] = hi[k];
  }
  // Children are made in pairs, so a parent names its first child only.
  m_walk.resize(m_faceNodes.size());
  for (std::size_t i = 0; i < m_faceNodes.size(); ++i) {
    const FaceNode& n = m_faceNodes[i];
    WalkNode& w = m_walk[i];
    for (int k = 0; k < 3; ++k) w.lo[k] = n.box.min()[k], w.hi[k] = n.box.max()[k];
    w.first = n.Leaf() ? n.first : n.children[0];
    w.count = n.Leaf() ? n.count : 0;
    w.pad[0] = w.pad[1] = 0;
  }
}

CMeshTree::Closest CMeshTree::Query(const Eigen::Vector3d& p) const {
  const auto hit = m_search->tree.closest_point_and_primitive(Kernel::Point_3(p[0], p[1], p[2]));
  return QueryTriangle(p, static_cast<int>(hit.second - m_search->triangles.cbegin()));
}

double CMeshTree::SquaredDistance(const Eigen::Vector3d& p, int triangle) const {
  const Eigen::Vector3i& t = m_triangles[static_cast<std::size_t>(triangle)];
  Region region;
  return (p - ClosestOnTriangle(p, m_vertices[t[0]], m_vertices[t[1]], m_vertices[t[2]], region)).squaredNorm();
}

CMeshTree::Closest CMeshTree::QueryTriangle(const Eigen::Vector3d& p, int triangle) const {
  const std::size_t f = static_cast<std::size_t>(triangle);
  const Eigen::Vector3i& t = m_triangles[f];
  Region region;
  Closest closest;
  closest.point = ClosestOnTriangle(p, m_vertices[t[0]], m_vertices[t[1]], m_vertices[t[2]], region);
  switch (region) {
    case Region::kFace:
      closest.normal = m_faceNormals[f];
      break;
    case Region::kEdgeAB:
      closest.normal = m_edgeNormals[f].col(0);
      break;
    case Region::kEdgeBC:
      closest.normal = m_edgeNormals[f].col(1);
      break;
    case Region::kEdgeCA:
      closest.normal = m_edgeNormals[f].col(2);
      break;
    case Region::kA:
      closest.normal = m_vertexNormals[t[0]];
      break;
    case Region::kB:
      closest.normal = m_vertexNormals[t[1]];
      break;
    case Region::kC:
      closest.normal = m_vertexNormals[t[2]];
      break;
  }
  closest.distance = (p - closest.point).norm();
  return closest;
}

CMeshTree::Closest CMeshTree::Nearest(const Eigen::Vector3d& p, double bound) const {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  double squared = bound < kInfinity ? bound * bound : kInfinity;
  const int winner = NearestTriangle(p, squared, -1);
  if (winner < 0) {
    Closest none;
    none.distance = kInfinity;
    return none;
  }
  return QueryTriangle(p, winner);
}

namespace {

// Squared distance from p to a walk node's box (0 inside).
inline double SquaredBoxDistance(const double* lo, const double* hi, const Eigen::Vector3d& p) {
  double sum = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double below = lo[k] - p[k], above = p[k] - hi[k];
    const double d = below > 0.0 ? below : (above > 0.0 ? above : 0.0);
    sum += d * d;
  }
  return sum;
}

// Walks the tree nearest box first from p, on a stack of 128 nodes: a box is
// entered while within(its squared distance) holds (asked again when it comes
// off the stack, after the leaves seen since); leaf(node) looks at a leaf's
// triangles and returns true to end the walk.
template <typename Nodes, typename Within, typename Leaf>
void WalkNearestFirst(const Nodes& walk, const Eigen::Vector3d& p, Within within, Leaf leaf) {
  struct Visit {
    int node;
    double distance;  // squared, to the node's box
  };
  Visit stack[128];
  int top = 0;
  stack[top++] = {0, SquaredBoxDistance(walk[0].lo, walk[0].hi, p)};
  while (top > 0) {
    const Visit e = stack[--top];
    if (!within(e.distance)) continue;
    const auto& n = walk[static_cast<std::size_t>(e.node)];
    if (n.count > 0) {
      if (leaf(n)) return;
      continue;
    }
    const auto& l = walk[static_cast<std::size_t>(n.first)];
    const auto& r = walk[static_cast<std::size_t>(n.first) + 1];
    Visit a{n.first, SquaredBoxDistance(l.lo, l.hi, p)};
    Visit b{n.first + 1, SquaredBoxDistance(r.lo, r.hi, p)};
    if (b.distance < a.distance) std::swap(a, b);
    if (within(b.distance)) stack[top++] = b;
    if (within(a.distance)) stack[top++] = a;
  }
}
}  // namespace

void CMeshTree::NearestInLeaf(const WalkNode& leaf, const Eigen::Vector3d& p, double& best, int& winner) const {
  for (int j = leaf.first; j < leaf.first + leaf.count; ++j) {
    const int f = m_faceOrder[static_cast<std::size_t>(j)];
    if (f == winner) continue;
    const double d = SquaredDistance(p, f);
    if (d < best) best = d, winner = f;
  }
}

int CMeshTree::NearestTriangle(const Eigen::Vector3d& p, double& squared, int hint) const {
  if (m_walk.empty()) return -1;
  double limit = squared;
  int winner = -1;
  if (hint >= 0 && hint < static_cast<int>(m_triangles.size())) {
    const double d = SquaredDistance(p, hint);
    if (d < limit) limit = d, winner = hint;
  }
  WalkNearestFirst(
      m_walk, p, [&](double d) { return d < limit; },
      [&](const WalkNode& leaf) {
        NearestInLeaf(leaf, p, limit, winner);
        return false;
      });
  if (winner >= 0) squared = limit;
  return winner;
}

int CMeshTree::NearTriangle(const Eigen::Vector3d& p, int hint, double tolerance, double& lower, double& upper) const {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  lower = upper = kInfinity;
  if (m_walk.empty()) return -1;
  double best = kInfinity;  // squared
  int winner = -1;
  if (hint >= 0 && hint < static_cast<int>(m_triangles.size())) best = SquaredDistance(p, hint), winner = hint;
  const double factor = (1.0 + tolerance) * (1.0 + tolerance);
  struct Visit {
    double distance;  // squared, to the node's box
    int node;
  };
  // Nearest box on top, so that its distance bounds every triangle not yet seen.
  auto farther = [](const Visit& a, const Visit& b) { return a.distance > b.distance; };
  std::vector<Visit> heap;
  heap.reserve(64);
  heap.push_back({SquaredBoxDistance(m_walk[0].lo, m_walk[0].hi, p), 0});
  while (!heap.empty()) {
    const Visit e = heap.front();
    if (e.distance >= best || best <= factor * e.distance) break;
    std::pop_heap(heap.begin(), heap.end(), farther);
    heap.pop_back();
    const WalkNode& n = m_walk[static_cast<std::size_t>(e.node)];
    if (n.count > 0) {
      NearestInLeaf(n, p, best, winner);
      continue;
    }
    for (int c = 0; c < 2; ++c) {
      const WalkNode& child = m_walk[static_cast<std::size_t>(n.first + c)];
      const double d = SquaredBoxDistance(child.lo, child.hi, p);
      if (d >= best) continue;
      heap.push_back({d, n.first + c});
      std::push_heap(heap.begin(), heap.end(), farther);
    }
  }
  upper = std::sqrt(best);
  lower = std::sqrt(heap.empty() ? best : std::min(best, heap.front().distance));
  return winner;
}

int CMeshTree::ClosestTriangle(const Eigen::Vector3d& p, int hint) const {
  if (m_walk.empty()) return -1;
  double limit = std::numeric_limits<double>::infinity();
  int winner = -1;
  if (hint >= 0 && hint < static_cast<int>(m_triangles.size())) {
    limit = SquaredDistance(p, hint);
    winner = hint;
  }
  // A box is passed over only when it is farther than the best by more than
  // the rounding of a closest point (which may fall just outside its
  // triangle's box) can make up; so an equal triangle of lower index is seen
  // wherever it lies, and the answer is the rule's, not the walk's.
  const double slack = 1e-9 * std::max(1.0, m_box.diagonal().norm());
  double cut = std::numeric_limits<double>::infinity();
  auto widen = [&] {
    const double r = std::sqrt(limit) + slack;
    cut = r * r;
  };
  if (winner >= 0) widen();
  WalkNearestFirst(
      m_walk, p, [&](double d) { return d <= cut; },
      [&](const WalkNode& leaf) {
        for (int j = leaf.first; j < leaf.first + leaf.count; ++j) {
          const int f = m_faceOrder[static_cast<std::size_t>(j)];
          if (f == winner) continue;
          const TriangleBox& box = m_orderBoxes[static_cast<std::size_t>(j)];
          if (SquaredBoxDistance(box.lo, box.hi, p) > cut) continue;
          const double d = SquaredDistance(p, f);
          if (d < limit || (d == limit && f < winner)) {
            limit = d, winner = f;
            widen();
          }
        }
        return false;
      });
  return winner;
}

int CMeshTree::TriangleWithin(const Eigen::Vector3d& p, double squared, int hint) const {
  if (m_walk.empty()) return -1;
  if (hint >= 0 && hint < static_cast<int>(m_triangles.size()) && SquaredDistance(p, hint) < squared) return hint;
  int found = -1;
  WalkNearestFirst(
      m_walk, p, [&](double d) { return d < squared; },
      [&](const WalkNode& leaf) {
        for (int j = leaf.first; j < leaf.first + leaf.count; ++j) {
          const int f = m_faceOrder[static_cast<std::size_t>(j)];
          if (SquaredDistance(p, f) < squared) {
            found = f;
            return true;
          }
        }
        return false;
      });
  return found;
}

int CMeshTree::UniqueClosestTriangle(const Eigen::Vector3d& p, int hint, double tieSlack) const {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (m_walk.empty()) return -1;
  double best = kInfinity, second = kInfinity;  // squared
  int winner = -1;
  auto widened = [&] {
    const double d = std::sqrt(best) + tieSlack;
    return d * d;
  };
  double limit = kInfinity;
  if (hint >= 0 && hint < static_cast<int>(m_triangles.size())) {
    best = SquaredDistance(p, hint);
    winner = hint;
    limit = widened();
  }
  // Every node within the best distance plus the slack is opened, so that a
  // near tie anywhere is seen.
  WalkNearestFirst(
      m_walk, p, [&](double d) { return d <= limit; },
      [&](const WalkNode& leaf) {
        for (int j = leaf.first; j < leaf.first + leaf.count; ++j) {
          const int f = m_faceOrder[static_cast<std::size_t>(j)];
          if (f == winner) continue;
          const double d = SquaredDistance(p, f);
          if (d < best) {
            second = best;
            best = d;
            winner = f;
            limit = widened();
          } else if (d < second) {
            second = d;
          }
        }
        return false;
      });
  if (winner < 0 || second <= limit) return -1;
  return winner;
}

namespace {

// True when every node whose box comes within limit of the sphere (centre,
// radius) faces it (faces) or lies above leaves that all do; false on an
// empty tree.
template <typename Faces>
bool EveryNearNodeFaces(const std::vector<CMeshTree::FaceNode>& nodes, const Eigen::Vector3d& centre, double radius,
                        double limit, Faces faces) {
  if (nodes.empty()) return false;
  int stack[128];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const CMeshTree::FaceNode& n = nodes[static_cast<std::size_t>(stack[--top])];
    if (n.box.exteriorDistance(centre) - radius > limit) continue;
    if (faces(n)) continue;
    if (n.Leaf()) return false;
    stack[top++] = n.children[1];
    stack[top++] = n.children[0];
  }
  return true;
}

}  // namespace

bool CMeshTree::FacesSphere(const Eigen::Vector3d& centre, double radius, double upper, double slack) const {
  // Every vector from a point of a node's box (taken by its own sphere) to a
  // point of the sphere must make a positive product with every normal of
  // the node's cone.
  auto faces = [&](const FaceNode& part) {
    if (part.cosSpread <= 0.0) return false;
    const double margin = radius + 0.5 * part.box.diagonal().norm() + slack;
    const Eigen::Vector3d w = centre - part.box.center();
    const double along = w.dot(part.axis);
    const double across = std::sqrt(std::max(0.0, w.squaredNorm() - along * along));
    return along * part.cosSpread - across * part.sinSpread > margin;
  };
  return EveryNearNodeFaces(m_faceNodes, centre, radius, upper + slack, faces);
}

bool CMeshTree::FacesBox(const Eigen::AlignedBox3d& group, const Eigen::Vector3d& centre, double radius, double upper,
                         double slack) const {
  // The vectors from the node's box to the group's box fill the box of
  // their differences; a cone of half-angle below a right angle is convex,
  // and the test below is concave in the vector, so its corners decide.
  auto faces = [&](const FaceNode& part) {
    if (part.cosSpread <= 0.0) return false;
    const Eigen::Vector3d lo = group.min() - part.box.max(), hi = group.max() - part.box.min();
    for (int c = 0; c < 8; ++c) {
      const Eigen::Vector3d w((c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]);
      const double along = w.dot(part.axis);
      const double across = std::sqrt(std::max(0.0, w.squaredNorm() - along * along));
      if (!(along * part.cosSpread - across * part.sinSpread > slack)) return false;
    }
    return true;
  };
  return EveryNearNodeFaces(m_faceNodes, centre, radius, upper + slack, faces);
}
